// Nothing secret and no user name leaves the program with a report: the diagnostics
// snapshot, its compact summary and the bug report the service receives, for settings
// holding every kind of secret, a log that mentions them and a secret in the environment.
// The environment (CMakeLists.txt) sets USERNAME=quillbert and GLIMBREL_DEPLOY_TOKEN.
#include "core/logging.h"
#include "core/settings.h"
#include "support/bug_report_dialog.h"
#include "support/diagnostics.h"

#include "file_bytes.h"
#include "service_session.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace glimbrel;

namespace {

const QStringList SECRETS = {"sftp-pass-7781",        "s3-secret-4471",      "http-auth-5512",
                             "custom-header-9913",    "auth-header-3321",    "dash-key-6620",
                             "svc-token-8834-abcdef", "log-only-token-2290", "env-secret-1187",
                             "url-pass-5531",         "url-key-7720"};
const QString USER_NAME = "quillbert";

settings::Record server(const char* id, const char* type, settings::Record keys) {
    keys["id"] = id;
    keys["name"] = id;
    keys["type"] = type;
    return keys;
}

void store_secrets() {
    settings::Record record = settings::load_settings();
    record["save_dir"] = "/home/quillbert/Desktop";
    record["upload_servers"].push_back(server("sftp1", "sftp",
                                              {{"host", "files.example"},
                                               {"username", "u"},
                                               {"password", "sftp-pass-7781"},
                                               {"remote_path", "/home/quillbert/uploads"}}));
    record["upload_servers"].push_back(
        server("s3one", "s3", {{"s3_key_id", "AKIAEXAMPLE"}, {"s3_key_secret", "s3-secret-4471"}}));
    record["upload_servers"].push_back(server(
        "http1", "http",
        {{"upload_url", "https://up.example/api"},
         {"auth_header", "Basic auth-header-3321"},
         {"headers",
          {{"Authorization", "Bearer http-auth-5512"}, {"X-Api-Token", "custom-header-9913"}}}}));
    record["upload_servers"].push_back(
        server("self_host", "http", {{"headers", {{"X-Dashboard-Key", "dash-key-6620"}}}}));
    // Secrets written into an address, and a name as long as a hostile word.
    record["upload_servers"].push_back(server(
        "inline", "http",
        {{"upload_url", "https://alice:url-pass-5531@up.example/api?apikey=url-key-7720&n=1"},
         {"field_name", "file" + std::string(100000, 'e')}}));
    record["self_host_dashboard"] = {
        {"url", "https://dash.example"}, {"api_key", "dash-key-6620"}, {"share_url_base", ""}};
    settings::save_settings(record);
}

void write_log() {
    test::write_file(
        settings::user_dir() / log::LOG_FILE_NAME,
        "2026-12-21 03:00:00 WARNING glimbrel.account: retry with Authorization: Bearer "
        "svc-token-8834-abcdef\n"
        "2026-12-21 03:00:01 WARNING glimbrel.editor: sftp://u:sftp-pass-7781@files.example "
        "failed\n"
        "2026-12-21 03:00:02 ERROR glimbrel: could not save /home/quillbert/Pictures/shot.png\n"
        "2026-12-21 03:00:03 CRITICAL glimbrel: Unhandled exception:\n"
        "  refresh with access_token=log-only-token-2290 in /home/quillbert/src/x.cpp\n"
        "2026-12-21 03:00:04 WARNING glimbrel.selfhost: dashboard refused key dash-key-6620\n"
        "2026-12-21 03:00:05 WARNING glimbrel.upload: header X-Api-Token: custom-header-9913\n"
        "2026-12-21 03:00:06 WARNING glimbrel.upload: alice logged in with url-pass-5531, "
        "key url-key-7720\n"
        "2026-12-21 03:00:07 ERROR glimbrel.update: Install failed: no such file "
        "/tmp/glimbrel-update-x/glimbrel-3." +
            std::string(40000, '0') + "\n");
}

// The secrets and the user name found in `text`.
QStringList leaks(const std::string& text) {
    QStringList found;
    for (const QString& secret : SECRETS + QStringList{USER_NAME})
        if (QString::fromStdString(text).contains(secret))
            found << secret;
    return found;
}

} // namespace

class TestSupportSecrets : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

  private slots:
    void initTestCase() {
        session = std::make_unique<ServiceSession>();
        session->start_signed_out();
        QVERIFY(account::save_token("svc-token-8834-abcdef"));
        store_secrets();
        write_log();
        qputenv("TMP", "/home/quillbert/tmp");
    }
    void cleanupTestCase() { account::clear_token(); }

    void the_settings_really_hold_the_secrets() {
        const settings::Record loaded = settings::load_settings();
        QVERIFY(loaded.dump().find("sftp-pass-7781") != std::string::npos);
        QVERIFY(loaded.dump().find("custom-header-9913") != std::string::npos);
        QCOMPARE(qgetenv("GLIMBREL_DEPLOY_TOKEN"), QByteArray("env-secret-1187"));
    }

    void snapshot_and_summary() {
        const support::Payload payload = support::collect_all();
        QCOMPARE(leaks(payload.dump()), QStringList());
        QCOMPARE(leaks(support::collect_compact_summary(payload).dump()), QStringList());
        QCOMPARE(leaks(support::collect_compact_summary().dump()), QStringList());

        // What is left says where a secret was, and the paths still point somewhere.
        const auto& servers = payload["app"]["settings"]["upload_servers"];
        QCOMPARE(text(servers[1]["password"]), QString("<redacted>"));
        QCOMPARE(text(servers[3]["headers"]["X-Api-Token"]), QString("<redacted>"));
        QCOMPARE(text(servers[1]["remote_path"]), QString("/home/<user>/uploads"));
        QCOMPARE(text(servers[5]["upload_url"]),
                 QString("https://<redacted>@up.example/api?apikey=<redacted>&n=<redacted>"));
        QCOMPARE(text(payload["env"]["TMP"]), QString("/home/<user>/tmp"));
        const QString tail = text(payload["log_tail"]);
        QVERIFY(tail.contains("could not save /home/<user>/Pictures/shot.png"));
        QVERIFY(tail.contains("Authorization: Bearer <redacted>"));
        QCOMPARE(payload["exceptions"].size(), std::size_t(1));
    }

    void the_report_the_service_receives() {
        auto* dialog = new support::BugReportDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->findChild<QPlainTextEdit*>()->setPlainText("Uploads to my own server fail.");
        QTest::mouseClick(dialog->findChild<QPushButton*>("primary"), Qt::LeftButton);
        QTRY_COMPARE(session->sent("/api/bug-reports").size(), std::size_t(1));
        const nlohmann::json request = session->sent("/api/bug-reports")[0];
        QCOMPARE(leaks(request["body"].get<std::string>()), QStringList());
        QVERIFY(request["body"].get<std::string>().find("glimbrel-3." + std::string(40000, '0')) !=
                std::string::npos);
        // The token goes where it belongs: the sign-in header only.
        QCOMPARE(text(request["headers"]["Authorization"]),
                 QString("Bearer svc-token-8834-abcdef"));
        QTRY_VERIFY(dialog->findChild<QLabel*>("status")->text().startsWith("Report received"));
        dialog->close();
    }
};

QTEST_MAIN(TestSupportSecrets)
#include "test_support_secrets.moc"
