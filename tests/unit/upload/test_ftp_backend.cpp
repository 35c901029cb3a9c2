// FTP and FTPS uploads against vsftpd on loopback (fixture "vsftpd"). The FTPS server
// requires TLS on the control and the data connection, so a finished upload there shows
// that AUTH TLS, PBSZ 0 and PROT P were sent.
#include "upload/upload_backends.h"

#include "loopback_servers.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace glimbrel::upload;
using glimbrel::test::read_file;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

class TestFtpBackend : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    nlohmann::json server_;
    std::string image_;
    int folder_count_ = 0;

    const nlohmann::json& instance(bool tls) const { return server_[tls ? "ftps" : "ftp"]; }
    std::string login_dir(bool tls) const { return instance(tls)["login_dir"]; }
    std::string unique(const std::string& stem) {
        return stem + "-" + std::to_string(folder_count_++);
    }

    ServerEntry entry(bool tls) const {
        return {{"id", "f1"},
                {"name", "Test FTP"},
                {"type", "ftp"},
                {"host", instance(tls)["host"]},
                {"port", instance(tls)["port"]},
                {"username", server_["username"]},
                {"password", server_["password"]},
                {"use_tls", tls},
                {"url_prefix", "https://img.test/ftp/"}};
    }

    void trust_test_ca(bool trust) {
        if (trust)
            setenv("GLIMBREL_CA_BUNDLE", server_["ca"].get<std::string>().c_str(), 1);
        else
            unsetenv("GLIMBREL_CA_BUNDLE");
    }

  private slots:
    void initTestCase() {
        server_ = glimbrel::test::loopback_server("vsftpd");
        image_ = glimbrel::test::sample_image("jpg");
    }

    // remote_dir: "" (the login folder), "ABS/x" (absolute, under the login folder) or a
    // relative path; expected: where the file lands, relative to the login folder.
    void uploads_land_in_the_folder_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("remote_dir");
        QTest::addColumn<QString>("expected");
        for (const bool tls : {false, true}) {
            const char* kind = tls ? "ftps" : "ftp";
            const QString n = QString::number(tls);
            QTest::addRow("%s: empty folder is the login folder", kind) << tls << ""
                                                                        << "";
            QTest::addRow("%s: existing absolute folder", kind) << tls << "ABS"
                                                                << "";
            QTest::addRow("%s: new folder", kind) << tls << "ABS/new" + n << "new" + n;
            QTest::addRow("%s: new folder with slashes", kind) << tls << "ABS/slashes" + n + "//"
                                                               << "slashes" + n;
            QTest::addRow("%s: relative folder", kind) << tls << "rel" + n << "rel" + n;
            QTest::addRow("%s: name with a space", kind)
                << tls << "ABS/with space" + n << "with space" + n;
        }
    }
    void uploads_land_in_the_folder() {
        QFETCH(bool, tls);
        QFETCH(QString, remote_dir);
        QFETCH(QString, expected);
        trust_test_ca(true);
        ServerEntry config = entry(tls);
        std::string dir = remote_dir.toStdString();
        if (dir.rfind("ABS", 0) == 0)
            dir = login_dir(tls) + dir.substr(3);
        config["remote_dir"] = dir;

        QElapsedTimer took;
        took.start();
        const UploadResult result = upload(config, image_, "jpg");
        QVERIFY2(result.success, result.error.c_str());
        // A log-in and a transfer take time; the upload's own count of it is not longer.
        QVERIFY2(result.elapsed_ms > 0 && result.elapsed_ms <= took.elapsed(),
                 qPrintable(QString::number(result.elapsed_ms)));
        const QRegularExpression link("^https://img\\.test/ftp/(gl_[a-z0-9]{10}\\.jpg)$");
        const auto match = link.match(q(result.url));
        QVERIFY2(match.hasMatch(), result.url.c_str());
        const fs::path landed =
            fs::path(login_dir(tls)) / expected.toStdString() / match.captured(1).toStdString();
        QVERIFY2(read_file(landed) == image_, landed.c_str());
    }

    void refused_uploads_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("trust_ca");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing grandparent")
            << false << true << R"({"remote_dir": "{missing}/child"})"
            << "550 Create directory operation failed.";
        QTest::newRow("absent folder is the server's root")
            << false << true << R"({"remote_dir": null})"
            << "553 Could not create file.";
        QTest::newRow("plain log-in where TLS is required")
            << true << true << R"({"use_tls": false})"
            << "530 Non-anonymous sessions must use encryption.";
        QTest::newRow("server certificate not trusted")
            << true << false << "{}"
            << "Could not reach 127.0.0.1: SSL certificate problem: unable to get local issuer "
               "certificate";
        QTest::newRow("nothing listens") << false << true << R"({"port": 1})"
                                         << "Could not reach 127.0.0.1: connection refused";
        // Costs the server's delay after a failed log-in (about 3 s).
        QTest::newRow("wrong password") << false << true << R"({"password": "wrong"})"
                                        << "530 Login incorrect.";
    }
    void refused_uploads() {
        QFETCH(bool, tls);
        QFETCH(bool, trust_ca);
        QFETCH(QString, changes);
        QFETCH(QString, error);
        trust_test_ca(trust_ca);
        const std::string missing = login_dir(tls) + "/" + unique("missing");
        const ServerEntry config = glimbrel::test::with_changes(
            entry(tls), changes.replace("{missing}", q(missing)).toStdString());

        const UploadResult result = upload(config, image_, "jpg");
        QVERIFY(!result.success);
        QVERIFY(result.url.empty());
        QVERIFY2(q(result.error).startsWith(error), result.error.c_str());
        QVERIFY(!fs::exists(missing));
    }
};

QTEST_GUILESS_MAIN(TestFtpBackend)
#include "test_ftp_backend.moc"
