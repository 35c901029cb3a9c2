// "Test Connection" against real servers on loopback (sshd, vsftpd, S3) and the service
// stand-in's upload API: the success box with the link, the failure box with the server's
// own text; the test runs off the GUI thread, and a window closed meanwhile drops it.
#include "settings_ui/settings_dialog.h"
#include "settings_ui/upload_config_dialog.h"

#include "box_catcher.h"
#include "dialog_probe.h"
#include "loopback_servers.h"
#include "server_records.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using glimbrel::settings_ui::SettingsDialog;
using glimbrel::settings_ui::UploadConfigDialog;
using namespace glimbrel::test;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Strings go through without the quotes that dump() would add, while other JSON types use their
// JSON form, so a port stored as the number 2222 becomes the text 2222.
QString text_of(const nlohmann::json& value) {
    return value.is_string() ? q(value.get<std::string>()) : q(value.dump());
}

// Field key to typed text.
using Fields = QList<QPair<QString, QString>>;

// The type is chosen before any field is filled. Pairs are then typed in list order, so when a key
// appears twice the later text is typed last; the refused rows below depend on this.
void fill(QWidget* window, const QString& type, const Fields& fields) {
    choose_type(window, type);
    for (const auto& [key, text] : fields)
        type_into(window, key, text);
}

} // namespace

class TestConnectionTest : public QObject {
    Q_OBJECT

    TestProfile profile_;
    // Built in initTestCase() and dereferenced without a check by init(), http_fields() and the
    // tests.
    std::unique_ptr<ServiceStandIn> service_;
    nlohmann::json sshd_, vsftpd_, s3_;

    Fields http_fields() const {
        return {{"upload_url", q(service_->base_url() + "/custom/upload")},
                {"headers", "Bearer form-token"},
                {"response_url_key", "url"}};
    }

  private slots:
    void initTestCase() {
        service_ = std::make_unique<ServiceStandIn>();
        sshd_ = loopback_server("sshd");
        vsftpd_ = loopback_server("vsftpd");
        s3_ = loopback_server("s3");
        store_servers({}, "glimbrel");
    }

    // Qt Test calls this before every test function and every data row. The tests that expect
    // exactly one upload request count from this reset.
    void init() { service_->reset(); }

    // The text and details patterns are searched for, not matched whole, so a row must write ^ and
    // $ itself where nothing else may surround the text. Details of "^$" demand an empty string.
    void shows_what_the_server_said_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");    // a pattern
        QTest::addColumn<QString>("details"); // a pattern
        // This prefix ends in a slash and the FTP and S3 ones do not, yet all the expected links
        // have a single slash before the file name.
        const Fields sftp = {
            {"host", text_of(sshd_["host"])},         {"port", text_of(sshd_["port"])},
            {"username", text_of(sshd_["username"])}, {"password", text_of(sshd_["password"])},
            {"remote_dir", text_of(sshd_["root"])},   {"url_prefix", "https://img.test/sftp/"}};
        // The record keeps the FTP host and port in a nested object, but the user name and
        // password at its top level.
        const auto& ftp_server = vsftpd_["ftp"];
        const Fields ftp = {{"host", text_of(ftp_server["host"])},
                            {"port", text_of(ftp_server["port"])},
                            {"username", text_of(vsftpd_["username"])},
                            {"password", text_of(vsftpd_["password"])},
                            {"remote_dir", ""},
                            {"url_prefix", "https://img.test/ftp"}};
        const Fields s3 = {{"endpoint_url", text_of(s3_["endpoint_url"])},
                           {"region", text_of(s3_["region"])},
                           {"bucket", text_of(s3_["bucket"])},
                           {"s3_key_id", text_of(s3_["key_id"])},
                           {"s3_key_secret", text_of(s3_["key_secret"])},
                           {"url_prefix", "https://img.test/s3"}};
        // The link, then the time; the stand-in names its files itself.
        const QString success = "^Connection successful!\nTest URL: %1\nTime: \\d+ms$";
        // Matches a name such as /gl_a1b2c3d4e5.png: ten lowercase letters or digits between the
        // prefix and the extension.
        const QString file = "/gl_[a-z0-9]{10}\\.png";
        QTest::newRow("sftp") << "SFTP / SSH" << sftp << "Success"
                              << success.arg("https://img\\.test/sftp" + file) << "^$";
        // Fields(sftp) makes a copy, so the added wrong password does not touch the list used by
        // the row above. The text pattern has no closing $, which leaves the rest of the advice
        // free.
        QTest::newRow("sftp refused")
            << "SFTP / SSH" << (Fields(sftp) << qMakePair("password", "wrong")) << "Failed"
            << "^Connection failed:\nThe server refused the user name or password\\. Check them"
            << "Access denied";
        QTest::newRow("ftp") << "FTP" << ftp << "Success"
                             << success.arg("https://img\\.test/ftp" + file) << "^$";
        QTest::newRow("ftp refused")
            << "FTP" << (Fields(ftp) << qMakePair("password", "wrong")) << "Failed"
            << "^Connection failed:\nThe server said: \"530 Login incorrect\\.\"\\. The server "
               "refused the user name or password\\."
            << "^530 Login incorrect\\.$";
        QTest::newRow("s3") << "S3 / Cloudflare R2" << s3 << "Success"
                            << success.arg("https://img\\.test/s3" + file) << "^$";
        // The dot does not match a line break by default, so the server's words and the
        // explanation after them must stand on the same line.
        QTest::newRow("s3 refused")
            << "S3 / Cloudflare R2" << (Fields(s3) << qMakePair("s3_key_secret", "wrong"))
            << "Failed"
            << "^Connection failed:\nThe server said: .*The storage service refused the access "
               "key or its secret\\."
            << "^S3 answered 403 SignatureDoesNotMatch";
        // The base URL is escaped because its dots would otherwise match any character.
        QTest::newRow("http")
            << "Custom HTTP API" << http_fields() << "Success"
            << success.arg(QRegularExpression::escape(q(service_->base_url() + "/files/")) + "\\S+")
            << "^$";
    }
    void shows_what_the_server_said() {
        QFETCH(QString, type);
        QFETCH(Fields, fields);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, details);
        UploadConfigDialog window;
        window.show();
        fill(&window, type, fields);
        // In place before the click, so that no box can appear uncaught.
        BoxCatcher boxes;
        click(&window, "Test Connection");
        // Runs the event loop while it waits, which lets the result reach the window. On a timeout
        // it leaves the test, so the boxes.seen[0] reads below always have an element.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, 30000);
        QCOMPARE(boxes.seen[0].title, title);
        QVERIFY2(QRegularExpression(text).match(boxes.seen[0].text).hasMatch(),
                 qPrintable(boxes.seen[0].text));
        QVERIFY2(QRegularExpression(details).match(boxes.seen[0].details).hasMatch(),
                 qPrintable(boxes.seen[0].details));
        QCOMPARE(boxes.seen[0].icon,
                 title == "Success" ? QMessageBox::Information : QMessageBox::Warning);
    }

    void http_test_sends_the_header_and_reports_the_status() {
        UploadConfigDialog window;
        window.show();
        fill(&window, "Custom HTTP API", http_fields());
        service_->script("/custom/upload", nlohmann::json::array({{{"status", 500}}}));
        BoxCatcher boxes;
        click(&window, "Test Connection");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, 30000);
        QCOMPARE(boxes.seen[0].text,
                 QString("Connection failed:\nThe server failed while taking the upload. Try "
                         "again later."));
        QCOMPARE(boxes.seen[0].details, q("HTTP 500 Internal Server Error for url: " +
                                          service_->base_url() + "/custom/upload"));
        // Exactly one request also shows that the 500 reply was not followed by a retry.
        const auto sent = service_->requests("/custom/upload");
        QCOMPARE(sent.size(), std::size_t(1));
        // The form's headers field holds only a bare value, and it must arrive as the
        // Authorization header.
        QCOMPARE(text_of(sent[0]["headers"]["Authorization"]), QString("Bearer form-token"));
        QCOMPARE(text_of(sent[0]["files"][0]["content_type"]), QString("image/png"));
    }

    // The settings dialog's Upload page words its success box a little differently.
    void settings_page_reports_the_url() {
        SettingsDialog dialog(nullptr, SettingsDialog::UPLOAD);
        dialog.show();
        fill(&dialog, "Custom HTTP API", http_fields());
        BoxCatcher boxes;
        click(&dialog, "Test Connection");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, 30000);
        QVERIFY2(boxes.seen[0].text.startsWith(
                     q("Connection successful!\nURL: " + service_->base_url() + "/files/")),
                 qPrintable(boxes.seen[0].text));
    }

    void window_stays_responsive_while_testing() {
        // The 1500 ms delay leaves room for the checks on the busy state, which include a 300 ms
        // wait, before the reply can come.
        service_->script("/custom/upload", nlohmann::json::array({{{"delay_ms", 1500}}}));
        UploadConfigDialog window;
        window.show();
        fill(&window, "Custom HTTP API", http_fields());
        BoxCatcher boxes;
        click(&window, "Test Connection");
        // Back from the click before the server answers, with the button busy.
        QAbstractButton* test = button(&window, "Testing...");
        QVERIFY(test);
        QVERIFY(!test->isEnabled());
        QTest::qWait(300);
        QVERIFY(boxes.seen.isEmpty());
        // Rendering the window here needs the GUI thread to be free while the upload is still
        // pending.
        QCOMPARE(window.grab().size(), window.size());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, 30000);
        QCOMPARE(boxes.seen[0].title, QString("Success"));
        // The pointer found under the busy label is used again, which shows that the same button
        // gets its label back.
        QCOMPARE(test->text(), QString("Test Connection"));
        QVERIFY(test->isEnabled());
    }

    void result_after_close_is_dropped_data() {
        QTest::addColumn<bool>("settings_dialog");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("window closed") << false << false;
        QTest::newRow("window closed and deleted") << false << true;
        QTest::newRow("settings dialog closed") << true << false;
    }
    void result_after_close_is_dropped() {
        QFETCH(bool, settings_dialog);
        QFETCH(bool, deleted);
        service_->script("/custom/upload", nlohmann::json::array({{{"delay_ms", 600}}}));
        // Held by the base class so that one test body serves both dialogs.
        std::unique_ptr<QDialog> window;
        if (settings_dialog)
            window = std::make_unique<SettingsDialog>(nullptr, SettingsDialog::UPLOAD);
        else
            window = std::make_unique<UploadConfigDialog>();
        window->show();
        fill(window.get(), "Custom HTTP API", http_fields());
        BoxCatcher boxes;
        click(window.get(), "Test Connection");
        window->close();
        // Destroys the dialog while its test is still pending, so a late result has no window to
        // go to. The pointer is null from here on.
        if (deleted)
            window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(service_->requests("/custom/upload").size(), std::size_t(1),
                                  10000);
        // Twice the scripted 600 ms delay, so the reply has had time to arrive and a box would
        // have been caught.
        QTest::qWait(1200);
        QVERIFY(boxes.seen.isEmpty());
        if (!deleted) {
            // Opened again, the window is ready for a new test.
            window->show();
            QVERIFY(button(window.get(), "Test Connection")->isEnabled());
        }
    }
};

// Creates the application object that widgets need, then runs the test slots.
QTEST_MAIN(TestConnectionTest)
#include "test_connection_test.moc"
