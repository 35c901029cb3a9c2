/*
 * Makes a certificate authority and a server certificate by running the openssl command three
 * times: a self-signed authority, a key with a signing request, then the signature. Each step
 * reads files the earlier ones left in the folder, so their order matters, and a failed step
 * throws and ends the sequence.
 */
#include "test_certificates.h"

#include <QProcess>

#include <fstream>
#include <stdexcept>

namespace glimbrel::test {
namespace {

void openssl(const QStringList& arguments) {
    QProcess process;
    // Merged so that the exception text includes what openssl writes to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    // The wait also fails when the command could not be started or takes over 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAll().toStdString());
}

QString str(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

TestCertificates make_test_certificates(const std::filesystem::path& dir) {
    TestCertificates files{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    const auto ca_key = dir / "ca.key";
    const auto request = dir / "server.csr";
    const auto extensions = dir / "server.ext";
    // "-nodes" leaves the keys unencrypted, so nothing asks for a passphrase.
    const QStringList ec_key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(QStringList{"req", "-x509"} + ec_key +
            QStringList{"-keyout", str(ca_key), "-out", str(files.ca), "-days", "2", "-subj",
                        "/CN=Glimbrel Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                        "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(QStringList{"req"} + ec_key +
            QStringList{"-keyout", str(files.key), "-out", str(request), "-subj", "/CN=127.0.0.1"});
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it.
    std::ofstream(extensions) << "basicConstraints=CA:FALSE\n"
                                 "extendedKeyUsage=serverAuth\n"
                                 "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    openssl({"x509", "-req", "-in", str(request), "-CA", str(files.ca), "-CAkey", str(ca_key),
             "-CAcreateserial", "-out", str(files.cert), "-days", "2", "-extfile",
             str(extensions)});
    return files;
}

} // namespace glimbrel::test
