// FTP and FTPS uploads against vsftpd on loopback (fixture "vsftpd"). The FTPS server
// requires TLS on the control and the data connection, so a finished upload there shows
// that AUTH TLS, PBSZ 0 and PROT P were sent.
#include "net/idle_pool.h"
#include "upload/upload_backends.h"

#include "loopback_servers.h"
#include "test_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace glimbrel::upload;
using glimbrel::test::connections_of;
using glimbrel::test::read_file;
using glimbrel::test::server_ends_of;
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

    int port(bool tls) const { return instance(tls)["port"]; }

    // This process's connections to the server, by their local ports.
    std::vector<int> own_connections(bool tls) const { return connections_of(getpid(), port(tls)); }

    static ServerEntry with_remote_dir(ServerEntry config, const std::string& dir) {
        config["remote_dir"] = dir;
        return config;
    }

    void trust_test_ca(bool trust) {
        if (trust)
            qputenv("GLIMBREL_CA_BUNDLE", server_["ca"].get<std::string>().c_str());
        else
            qunsetenv("GLIMBREL_CA_BUNDLE");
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
        // The upload's own count of its time (whole milliseconds, truncated: a reused log-in
        // may take less than one) is not longer.
        QVERIFY2(result.elapsed_ms >= 0 && result.elapsed_ms <= took.elapsed(),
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
        QTest::newRow("other user") << false << true << R"({"username": "nobody-here"})"
                                    << "530 Login incorrect.";
        // Costs the server's delay after a failed log-in (about 3 s).
        QTest::newRow("wrong password") << false << true << R"({"password": "wrong"})"
                                        << "530 Login incorrect.";
    }
    void refused_uploads() {
        QFETCH(bool, tls);
        QFETCH(bool, trust_ca);
        QFETCH(QString, changes);
        QFETCH(QString, error);
        // A log-in kept from a good upload is at hand, and must not serve what differs.
        trust_test_ca(true);
        const UploadResult good = upload(with_remote_dir(entry(tls), ""), image_, "jpg");
        QVERIFY2(good.success, good.error.c_str());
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

    // A plain FTP log-in serves the next upload; an FTPS one is not kept (see transfer.cpp).
    void second_upload_reuses_the_log_in_data() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("ftp") << false;
        QTest::newRow("ftps") << true;
    }
    void second_upload_reuses_the_log_in() {
        QFETCH(bool, tls);
        trust_test_ca(true);
        const ServerEntry config = with_remote_dir(entry(tls), "");
        const UploadResult first = upload(config, image_, "jpg");
        QVERIFY2(first.success, first.error.c_str());
        const auto connections = own_connections(tls);
        QCOMPARE(connections.size(), std::size_t(tls ? 0 : 1));
        const UploadResult second = upload(config, image_, "jpg");
        QVERIFY2(second.success, second.error.c_str());
        QCOMPARE(own_connections(tls), connections);
        const std::string name = second.url.substr(second.url.rfind('/') + 1);
        QVERIFY(read_file(fs::path(login_dir(tls)) / name) == image_);
        // A connection test logs in anew beside the kept log-in.
        const glimbrel::net::FreshLogins fresh;
        QVERIFY(upload(config, image_, "jpg").success);
        QCOMPARE(own_connections(tls).size(), std::size_t(tls ? 0 : 2));
    }

    // The server ends the kept session (as when it restarts): the next upload logs in anew.
    void upload_after_the_server_ended_the_session() {
        const ServerEntry config = with_remote_dir(entry(false), "");
        const UploadResult first = upload(config, image_, "jpg");
        QVERIFY2(first.success, first.error.c_str());
        const auto before = own_connections(false);
        QVERIFY(!before.empty());
        for (const int pid : server_ends_of(getpid(), port(false)))
            kill(pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(own_connections(false).empty(), 10000);

        const UploadResult result = upload(config, image_, "jpg");
        QVERIFY2(result.success, result.error.c_str());
        const auto after = own_connections(false);
        QCOMPARE(after.size(), std::size_t(1));
        QVERIFY(after != before);
    }

    // A process that exits while it keeps a log-in to a server that no longer answers does
    // not wait for an answer to its goodbye (the server would be given 30 s).
    void exit_does_not_wait_on_a_kept_connection() {
        const ServerEntry config = with_remote_dir(entry(false), "");
        QProcess helper;
        helper.start(QCoreApplication::applicationDirPath() + "/upload_and_wait",
                     {q(config.dump())});
        QVERIFY(helper.waitForReadyRead(30000));
        QCOMPARE(helper.readLine().trimmed(), QByteArray("uploaded"));
        const auto server = server_ends_of(static_cast<int>(helper.processId()), port(false));
        QVERIFY(!server.empty());
        for (const int pid : server)
            kill(pid, SIGSTOP);
        helper.write("\n");
        helper.closeWriteChannel();
        const bool exited = helper.waitForFinished(20000);
        for (const int pid : server)
            kill(pid, SIGKILL); // they served the helper's session only
        QVERIFY2(exited, "the process waited on its kept connection at exit");
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFtpBackend)
#include "test_ftp_backend.moc"
