// The self-host wizard against the stand-in's dashboard: the steps, the download, every
// outcome of the connection test, and what the save leaves in the settings.
#include "settings_ui/dashboard_connection.h"
#include "settings_ui/dashboard_download.h"
#include "settings_ui/progress_dots.h"
#include "settings_ui/self_host_wizard.h"

#include "core/credentials.h"
#include "core/settings.h"
#include "core/settings_keys.h"

#include "account_panel_session.h"
#include "file_bytes.h"
#include "markup_check.h"
#include "ui_lookup.h"
#include "url_catcher.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace glimbrel;
using settings_ui::SelfHostWizard;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A port on 127.0.0.1 that refuses connections: one just given out and closed again.
int closed_port() {
    // The socket is bound but never listens. It serves to have the system name a free port, which
    // is then given up.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind() lets the system choose a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    // Writes the chosen port back into address; without this call sin_port would still be 0.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    // The port is stored in network byte order. Port 40000 is 0x9C40, and a little-endian machine
    // reading it unconverted would see 0x409C, or 16540.
    return ntohs(address.sin_port);
}

} // namespace

// Drives the wizard as a user would, by clicking its buttons and reading its labels, while a local
// service answers its requests. The session and the URL catcher live for the whole run, and the
// wizard for one test or less. init() brings the shared state back to signed out, with nothing
// opened, no settings file and no stored key, so tests do not depend on each other. Most tests go
// through open_wizard(), go_to() and test_connection(), and those that finish or close the wizard
// wait for its pointer to become null.
class TestSelfHostWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountPanelSession> session;
    std::unique_ptr<UrlCatcher> browser;
    // A QPointer turns null when the wizard is destroyed. Tests wait on that after closing it, and
    // cleanup() can delete whatever is left.
    QPointer<SelfHostWizard> wizard;

    // The wizard has no parent, and the pointer to an earlier one is simply overwritten. A test
    // that opens a second wizard must first see the earlier one gone, as run_through() does with
    // its last wait.
    SelfHostWizard* open_wizard() {
        wizard = new SelfHostWizard;
        wizard->show();
        return wizard;
    }

    // Finds the forward button by its caption, which changes with the step: "Get started" on step
    // 0, "Next" on steps 1 to 3 and "Finish && Save" on step 4. The doubled ampersand is Qt's way
    // of writing a literal one in a button text. Returns null when none of the captions is found.
    QPushButton* next() const {
        for (const QString text : {"Get started", "Next", "Finish && Save"})
            if (auto* found = qobject_cast<QPushButton*>(button(wizard, text)))
                return found;
        return nullptr;
    }
    void click(const QString& text) { QTest::mouseClick(button(wizard, text), Qt::LeftButton); }
    // Moves forward only, and does nothing when the wizard is already at the step or past it. The
    // loop ends only once the step is reached, so do not ask for step 4 before a connection test
    // has passed: step 3 holds the wizard and the loop would not end.
    void go_to(int step) {
        while (wizard->current_step() < step)
            QTest::mouseClick(next(), Qt::LeftButton);
    }
    QString result_line() const { return wizard->findChild<QLabel*>("test_result")->text(); }

    // On the connect step: enters both fields, tests and waits for the answer.
    QString test_connection(const QString& url, const QString& key) {
        go_to(3);
        wizard->findChild<QLineEdit*>("dashboard_url")->setText(url);
        wizard->findChild<QLineEdit*>("dashboard_key")->setText(key);
        click("Test Connection");
        // The button reads "Testing…" while a test runs, so finding the old caption again means
        // the answer has arrived. The lambda looks the button up anew on each call for that
        // reason.
        wait_for([&] { return button(wizard, "Test Connection") != nullptr; });
        return result_line();
    }

    QString dashboard() const { return q(test::dashboard_url(session->service)); }

    // The whole wizard up to a passing test, then "Finish && Save".
    void run_through(const QString& url, const QString& key, bool use_as_default) {
        open_wizard();
        QVERIFY(test_connection(url, key).startsWith("✓"));
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(wizard->current_step(), 4);
        auto* box = wizard->findChild<QCheckBox*>();
        // Set explicitly in both cases, because the box starts out ticked.
        box->setChecked(use_as_default);
        // The spy must exist before the click that emits the signal. It keeps its recorded
        // arguments after the wizard is gone.
        QSignalSpy finished(wizard.data(), &SelfHostWizard::wizard_finished);
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // Waits for the wizard to be destroyed, so that a second call can open a new one without
        // losing track of this one.
        QVERIFY(wait_for([&] { return wizard.isNull(); }));
    }

    settings::Record file_settings() const {
        return settings::Record::parse(test::read_file(settings::settings_path()));
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<AccountPanelSession>();
        // The "file" scheme is caught as well, because the wizard opens the download folder and
        // the unpacked guide as local file URLs.
        browser = std::make_unique<UrlCatcher>(QStringList{"http", "https", "file"});
    }
    void init() {
        session->start_signed_out();
        browser->opened.clear();
        // With an error code passed in, a failed removal does not throw.
        std::error_code ignored;
        std::filesystem::remove(settings::settings_path(), ignored);
        // The key is kept in the credential store, so removing the settings file does not remove
        // it. Left there, a key saved by one test would still be present in the next.
        core::delete_credential("glimbrel", "self_host_dashboard:api_key");
    }
    void cleanup() {
        close_boxes();
        // Deleting a null pointer does nothing, which covers the tests where the wizard has
        // already destroyed itself.
        delete wizard;
    }

    void window_and_first_step() {
        open_wizard();
        QCOMPARE(wizard->windowTitle(), QString("Self-Host Setup Wizard — Glimbrel Vellary"));
        QCOMPARE(wizard->size(), QSize(640, 620));
        QVERIFY(wizard->isModal());
        QVERIFY(label(wizard, "Self-host Glimbrel"));
        QCOMPARE(next()->text(), QString("Get started"));
        // Back is present but hidden on the first step, so the lookup succeeds and visibility is
        // what has to be checked.
        QVERIFY(!button(wizard, "Back")->isVisible());
        QVERIFY(button(wizard, "Close")->isVisible());
    }

    // The step index matches the number in the step's title. Step 0 has no row because it hides
    // Back, which the test clicks.
    void steps_move_one_at_a_time_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("next_text");
        QTest::newRow("download") << 1 << "Step 1 — Download dashboard.zip"
                                  << "Next";
        QTest::newRow("deploy") << 2 << "Step 2 — Upload it to your website"
                                << "Next";
        QTest::newRow("connect") << 3 << "Step 3 — Connect Glimbrel to your server"
                                 << "Next";
    }
    void steps_move_one_at_a_time() {
        QFETCH(int, step);
        QFETCH(QString, title);
        QFETCH(QString, next_text);
        open_wizard();
        go_to(step);
        QCOMPARE(wizard->current_step(), step);
        // The dots keep their own current step, so this checks that they moved together with the
        // page.
        QCOMPARE(wizard->findChild<settings_ui::self_host::ProgressDots*>()->current(), step);
        QVERIFY(label(wizard, title) && label(wizard, title)->isVisible());
        QCOMPARE(next()->text(), next_text);
        QVERIFY(button(wizard, "Back")->isVisible());
        click("Back");
        QCOMPARE(wizard->current_step(), step - 1);
    }

    // Tries to go on in three states: with no test run, after a failed test, and after a pass
    // followed by a failure. Each time the box must appear and the step must stay 3.
    void connect_step_holds_until_a_test_passes() {
        open_wizard();
        go_to(3);
        QTest::mouseClick(next(), Qt::LeftButton);
        QMessageBox* box = open_box("Test connection first");
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Click 'Test Connection' and wait for a success message "
                                      "before continuing."));
        box->close();
        QCOMPARE(wizard->current_step(), 3);
        QVERIFY(test_connection(dashboard(), "wrong-key-123").startsWith("✗"));
        QTest::mouseClick(next(), Qt::LeftButton);
        QVERIFY(open_box("Test connection first"));
        QCOMPARE(wizard->current_step(), 3);
        // The latest test counts: a pass that a failure followed lets nothing on.
        close_boxes();
        // With the earlier box closed, the one found below can only come from the last click. This
        // pass alone would have let the wizard on.
        QVERIFY(test_connection(dashboard(), test::DASHBOARD_KEY).startsWith("✓"));
        QVERIFY(test_connection(dashboard(), "wrong-key-123").startsWith("✗"));
        QTest::mouseClick(next(), Qt::LeftButton);
        QVERIFY(open_box("Test connection first"));
        QCOMPARE(wizard->current_step(), 3);
    }

    void refused_before_any_request_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // Each address row has a 10-character key, long enough to be accepted, so only the address
        // can cause the refusal.
        QTest::newRow("empty address") << ""
                                       << "0123456789"
                                       << "Enter a full URL starting with https://";
        QTest::newRow("no scheme") << "example.com/dashboard"
                                   << "0123456789"
                                   << "Enter a full URL starting with https://";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "0123456789"
                             << "Enter a full URL starting with https://";
        // The key is 9 characters as typed but 7 once the spaces around it are trimmed, one short
        // of the minimum. The address is well formed, so the message must be about the key.
        QTest::newRow("7-character key")
            << "http://127.0.0.1:9/dashboard"
            << " 1234567 "
            << "Paste your secret key (must be at least 8 characters).";
        // 12 bytes of UTF-8, but 4 characters.
        QTest::newRow("4 CJK characters")
            << "http://127.0.0.1:9/dashboard"
            << "密钥密钥"
            << "Paste your secret key (must be at least 8 characters).";
    }
    void refused_before_any_request() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, message);
        open_wizard();
        // Compared in full: these refusals carry no "✗", unlike the failures of a test that was
        // really sent.
        QCOMPARE(test_connection(url, key), message);
        QVERIFY(session->service.requests().empty());
    }

    // The answer column is a small code that the test translates. Empty leaves the service's own
    // answer in place, "500" and "text" select two scripted replies, and anything else is sent as
    // the body of a 200 reply. An empty version means the test must fail and the wizard must stay
    // on step 3.
    void connection_test_outcomes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");  // scripted health answer, or empty
        QTest::addColumn<QString>("shown");   // ending in "(": the library's words follow
        QTest::addColumn<QString>("version"); // in the next step's summary; empty: no next step
        QTest::newRow("working, with storage") << "/dashboard" << test::DASHBOARD_KEY << ""
                                               << "✓  Connected — dashboard v1.4.2 · 12.5 MB used"
                                               << "1.4.2";
        QTest::newRow("without storage")
            << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":true,\"version\":\"2.0\"}"
            << "✓  Connected — dashboard v2.0"
            << "2.0";
        // A storage of 0 is a real value and is shown, while the next row's null counts as not
        // given and drops that part of the line.
        QTest::newRow("storage 0") << "/dashboard" << test::DASHBOARD_KEY
                                   << "{\"ok\":true,\"version\":\"2.0\",\"storage_mb\":0}"
                                   << "✓  Connected — dashboard v2.0 · 0 MB used"
                                   << "2.0";
        // A missing version does not fail the test; "?" takes its place both here and in the
        // summary.
        QTest::newRow("storage null, no version")
            << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":true,\"storage_mb\":null}"
            << "✓  Connected — dashboard v?"
            << "?";
        // Exactly 8 characters, the shortest key the wizard accepts, so the refusal has to come
        // from the server.
        QTest::newRow("wrong key (8 characters)")
            << "/dashboard"
            << "12345678"
            << ""
            << "✗  Secret key is incorrect. Check your config.php."
            << "";
        QTest::newRow("no health endpoint")
            << "/elsewhere" << test::DASHBOARD_KEY << ""
            << "✗  api/health.php not found. Did you upload all the files?"
            << "";
        QTest::newRow("not ok, with its error")
            << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":false,\"error\":\"Disk full\"}"
            << "✗  Disk full"
            << "";
        QTest::newRow("not ok, no error") << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":false}"
                                          << "✗  Unexpected response"
                                          << "";
        QTest::newRow("server error") << "/dashboard" << test::DASHBOARD_KEY << "500"
                                      << "✗  Server returned HTTP 500"
                                      << "";
        QTest::newRow("not JSON") << "/dashboard" << test::DASHBOARD_KEY << "text"
                                  << "✗  Couldn't reach your server ("
                                  << "";
        // Valid JSON but not an object, and reported with the same words as a reply that is not
        // JSON at all.
        QTest::newRow("a JSON list") << "/dashboard" << test::DASHBOARD_KEY << "[1]"
                                     << "✗  Couldn't reach your server ("
                                     << "";
        // The tags must appear as typed characters, in the result line and again in the summary.
        QTest::newRow("markup in the version")
            << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":true,\"version\":\"<img src=x>\"}"
            << "✓  Connected — dashboard v<img src=x>"
            << "<img src=x>";
        QTest::newRow("markup in the error")
            << "/dashboard" << test::DASHBOARD_KEY << "{\"ok\":false,\"error\":\"<b>Full</b>\"}"
            << "✗  <b>Full</b>"
            << "";
        // Well-formed JSON, so only its depth can make it fail: the object and 100 000 lists
        // inside it make 100 001 levels, against the 64 that the message names.
        QTest::newRow("nested 100 000 deep")
            << "/dashboard" << test::DASHBOARD_KEY
            << "{\"ok\":true,\"version\":\"2\",\"x\":" + QString(100000, '[') +
                   QString(100000, ']') + "}"
            << "✗  Couldn't read your server's answer (JSON nested deeper than 64 levels)"
            << "";
    }
    void connection_test_outcomes() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QFETCH(QString, version);
        const std::string health = path.toStdString() + "/api/health.php";
        // The reply is scripted before the wizard opens, so it is in place when the request
        // arrives.
        if (answer == "500")
            session->service.script(health,
                                    nlohmann::json::array({{{"status", 500}, {"body", ""}}}));
        else if (answer == "text")
            session->service.script(health,
                                    nlohmann::json::array({{{"status", 200},
                                                            {"body", "<html>hi</html>"},
                                                            {"content_type", "text/html"}}}));
        else if (!answer.isEmpty())
            session->service.script(
                health, nlohmann::json::array({{{"status", 200}, {"body", answer.toStdString()}}}));
        open_wizard();
        // Built from the row's path instead of dashboard(), so that "/elsewhere" can miss the
        // health endpoint.
        const QString url = q(session->service.base_url()) + path;
        const QString result = test_connection(url, key);
        if (shown.endsWith('('))
            QVERIFY2(result.startsWith(shown), qPrintable(result));
        else
            QCOMPARE(result, shown);
        // Checked for each row, since the label shows text that came from the server and must not
        // render it as markup.
        QVERIFY(!test::reads_markup(wizard->findChild<QLabel*>("test_result")));
        QVERIFY(button(wizard, "Test Connection")->isEnabled());
        // One click must send exactly one request, with the key in its header. That includes the
        // wrong-key row, where the server is the one to judge it.
        if (path == "/dashboard") {
            const auto sent = session->service.requests(health);
            QCOMPARE(sent.size(), std::size_t(1));
            QCOMPARE(q(sent[0]["headers"]["X-Dashboard-Key"].get<std::string>()), key);
        }
        // Only a passing test lets the wizard on, to a summary naming the version.
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(wizard->current_step(), version.isEmpty() ? 3 : 4);
        if (!version.isEmpty()) {
            QCOMPARE(wizard->findChild<QLabel*>("summary_version")->text(),
                     "Dashboard version " + version);
            QVERIFY(!test::reads_markup(wizard->findChild<QLabel*>("summary_version")));
        }
    }

    void unreachable_server() {
        open_wizard();
        const QString result = test_connection(
            QString("http://127.0.0.1:%1/dashboard").arg(closed_port()), test::DASHBOARD_KEY);
        // Only the start and the closing bracket are fixed; the reason between them is left open.
        QVERIFY2(result.startsWith("✗  Couldn't reach your server (") && result.endsWith(")"),
                 qPrintable(result));
    }

    void slow_server_times_out() {
        // Calls check_dashboard() directly in order to pass a short limit. The reply is held for
        // 2.5 seconds against a limit of 1, so it comes 1.5 seconds too late. The error is
        // compared without the "✗" that the wizard's result line shows.
        session->service.script("/dashboard/api/health.php",
                                nlohmann::json::array({{{"delay_ms", 2500}}}));
        const auto check = settings_ui::check_dashboard(
            test::dashboard_url(session->service), test::DASHBOARD_KEY, std::chrono::seconds(1));
        QVERIFY(!check.ok);
        QCOMPARE(q(check.error), QString("Timed out. Is the URL correct? Is your site online?"));
    }

    void button_shows_the_test_running() {
        // The delay keeps the request running while the checks after the click are made. The
        // fields are filled in by hand here because test_connection() would return only after the
        // end.
        session->service.script("/dashboard/api/health.php",
                                nlohmann::json::array({{{"delay_ms", 600}}}));
        open_wizard();
        go_to(3);
        wizard->findChild<QLineEdit*>("dashboard_url")->setText(dashboard());
        wizard->findChild<QLineEdit*>("dashboard_key")->setText(test::DASHBOARD_KEY);
        click("Test Connection");
        QAbstractButton* testing = button(wizard, "Testing…");
        QVERIFY(testing && !testing->isEnabled());
        QCOMPARE(result_line(), QString("Pinging your dashboard…"));
        QVERIFY(wait_for([&] { return button(wizard, "Test Connection") != nullptr; }));
    }

    // The answers of a test and a download that end after the wizard closed go nowhere.
    void results_after_the_wizard_closed_are_dropped() {
        // Without a sign-in the download would be refused and there would be no late result to
        // wait for.
        session->sign_in();
        std::error_code ignored;
        // Removed first, so that finding the package later proves this download wrote it.
        std::filesystem::remove(settings_ui::dashboard_package_path(), ignored);
        // Both replies are held for half a second, so both are still on their way when the wizard
        // closes.
        session->service.script("/dashboard/api/health.php",
                                nlohmann::json::array({{{"delay_ms", 500}}}));
        session->service.script("/api/vellary/dashboard-download",
                                nlohmann::json::array({{{"delay_ms", 500}}}));
        open_wizard();
        go_to(1);
        click("Download dashboard.zip");
        go_to(3);
        wizard->findChild<QLineEdit*>("dashboard_url")->setText(dashboard());
        wizard->findChild<QLineEdit*>("dashboard_key")->setText(test::DASHBOARD_KEY);
        click("Test Connection");
        wizard->close();
        QVERIFY(wait_for([&] { return wizard.isNull(); }));
        // The file still appears after the wizard is gone, so closing it does not cancel the
        // download.
        QVERIFY(wait_for(
            [&] { return std::filesystem::exists(settings_ui::dashboard_package_path()); }));
        // Keeps the event loop running for 800 ms, longer than the 500 ms delay of the health
        // reply, so a late result that still reached the destroyed wizard would have its chance to
        // do harm here.
        QTest::qWait(800);
        QCOMPARE(session->count("/dashboard/api/health.php"), std::size_t(1));
    }

    void summary_and_save_store_the_dashboard() {
        open_wizard();
        // Spaces around both fields and the slashes ending the address must go. Kept, the two
        // slashes would turn the request path into "/dashboard///api/health.php" and would also
        // end up in the saved addresses.
        QVERIFY(test_connection("  " + dashboard() + "//  ", QString("  ") + test::DASHBOARD_KEY)
                    .startsWith("✓"));
        QCOMPARE(q(session->service.requests("/dashboard/api/health.php")[0]["path"]),
                 QString("/dashboard/api/health.php"));
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(next()->text(), QString("Finish && Save"));
        QCOMPARE(wizard->findChild<QLabel*>("summary_target")->text(),
                 "Upload target: " + dashboard() + "/api/upload.php");
        QCOMPARE(wizard->findChild<QLabel*>("summary_version")->text(),
                 QString("Dashboard version 1.4.2"));
        // The box is left as it is, ticked, which is why self_host is expected as the active
        // server further down.
        QVERIFY(wizard->findChild<QCheckBox*>()->isChecked());
        QSignalSpy finished(wizard.data(), &SelfHostWizard::wizard_finished);
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(wait_for([&] { return wizard.isNull(); }));

        // Loading fills the key back in, both in the dashboard record and in the server entry's
        // header, although the file itself does not contain it.
        const auto record = settings::load_settings();
        const auto dash = settings::get_value(record, settings::Key::self_host_dashboard);
        QCOMPARE(q(dash["url"]), dashboard());
        QCOMPARE(q(dash["api_key"]), QString(test::DASHBOARD_KEY));
        QCOMPARE(q(dash["share_url_base"]), dashboard() + "/files");
        const auto servers = settings::get_value(record, settings::Key::upload_servers);
        // The wizard's entry is expected at the end of the list.
        const auto& entry = servers.back();
        QCOMPARE(q(entry["id"]), QString("self_host"));
        QCOMPARE(q(entry["name"]), QString("My Dashboard (Self-Host)"));
        QCOMPARE(q(entry["type"]), QString("http"));
        QCOMPARE(q(entry["upload_url"]), dashboard() + "/api/upload.php");
        QCOMPARE(q(entry["field_name"]), QString("file"));
        QCOMPARE(q(entry["headers"]["X-Dashboard-Key"]), QString(test::DASHBOARD_KEY));
        QCOMPARE(q(entry["response_url_key"]), QString("url"));
        QCOMPARE(q(entry["url_prefix"]), dashboard() + "/files");
        QCOMPARE(q(settings::get_text(record, settings::Key::active_server_id)),
                 QString("self_host"));

        // The key is in the credential store, never in the file.
        const std::string file = test::read_file(settings::settings_path());
        // Searches the whole file text, so a copy of the key under any name would be found.
        QVERIFY(file.find(test::DASHBOARD_KEY) == std::string::npos);
        // A missing credential becomes an empty string and fails the comparison.
        QCOMPARE(
            q(core::read_credential("glimbrel", "self_host_dashboard:api_key").value.value_or("")),
            QString(test::DASHBOARD_KEY));
    }

    void second_run_replaces_the_entry_and_unticked_keeps_the_active_server() {
        run_through(dashboard(), test::DASHBOARD_KEY, true);
        // Another server in between, the built-in one made active again.
        auto record = settings::load_settings();
        // The entry is added after the wizard's own, so the list ends with self_host, then "Mine",
        // before the second run.
        settings::Record other = {{"name", "Mine"}, {"type", "http"}, {"upload_url", "http://x"}};
        settings::add_server(record, other);
        settings::set(record, settings::Key::active_server_id, "glimbrel");
        settings::save_settings(record);

        // A different path on the same service, so the connection test still passes but the saved
        // address must change.
        const QString moved = q(session->service.base_url()) + "/moved/dashboard";
        run_through(moved, test::DASHBOARD_KEY, false);
        record = settings::load_settings();
        const auto servers = settings::get_value(record, settings::Key::upload_servers);
        int self_hosts = 0;
        // Counts the entries, because one that was added instead of replaced would leave two with
        // the same id.
        for (const auto& entry : servers)
            self_hosts += entry["id"] == "self_host" ? 1 : 0;
        QCOMPARE(self_hosts, 1);
        // The replaced entry goes to the end of the list, now behind "Mine", and does not keep its
        // old place.
        QCOMPARE(q(servers.back()["id"]), QString("self_host"));
        QCOMPARE(q(servers.back()["upload_url"]), moved + "/api/upload.php");
        QCOMPARE(q(settings::get_text(record, settings::Key::active_server_id)),
                 QString("glimbrel"));
    }

    void close_saves_nothing() {
        open_wizard();
        // The test passes first, so this also shows that a successful connection stores no server
        // by itself.
        QVERIFY(test_connection(dashboard(), test::DASHBOARD_KEY).startsWith("✓"));
        QSignalSpy finished(wizard.data(), &SelfHostWizard::wizard_finished);
        click("Close");
        QCOMPARE(finished.count(), 1);
        // The signal comes on Close as well; its argument tells a save (true) from a plain close
        // (false).
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(wait_for([&] { return wizard.isNull(); }));
        // Declared with plain auto to hold its own copy, since the record from load_settings()
        // lives only until the end of this statement.
        const auto servers =
            settings::get_value(settings::load_settings(), settings::Key::upload_servers);
        for (const auto& entry : servers)
            QVERIFY(entry["id"] != "self_host");
    }

    void failed_save_keeps_the_wizard_open() {
        // A file where the per-user folder belongs: nothing can be saved in it.
        const auto folder = settings::settings_path().parent_path();
        // The folder has to go before a regular file can take its name.
        std::filesystem::remove_all(folder);
        test::write_file(folder, "in the way");
        open_wizard();
        QVERIFY(test_connection(dashboard(), test::DASHBOARD_KEY).startsWith("✓"));
        QTest::mouseClick(next(), Qt::LeftButton);
        QSignalSpy finished(wizard.data(), &SelfHostWizard::wizard_finished);
        QTest::mouseClick(next(), Qt::LeftButton);
        QMessageBox* box = open_box("Save failed");
        QVERIFY(box);
        QVERIFY(box->text().startsWith("Could not save the self-host configuration:\n"));
        // No signal at all may come, since the wizard is still open and the user can try again or
        // close it.
        QCOMPARE(finished.count(), 0);
        QVERIFY(!wizard.isNull() && wizard->isVisible());
        QCOMPARE(wizard->current_step(), 4);
        // Clears the path again, so that later tests can save into a folder there.
        std::filesystem::remove(folder);
    }

    // init() has left the session signed out, so the click must end in a message, with the button
    // enabled for another try.
    void download_needs_a_sign_in() {
        open_wizard();
        go_to(1);
        click("Download dashboard.zip");
        QLabel* status = wizard->findChild<QLabel*>("download_status");
        QVERIFY(wait_for([&] { return status->text().startsWith("✗"); }));
        QCOMPARE(status->text(), QString("✗  Sign in first (Settings → Account)."));
        QVERIFY(button(wizard, "Download dashboard.zip")->isEnabled());
        // Not needed to go on.
        QTest::mouseClick(next(), Qt::LeftButton);
        QCOMPARE(wizard->current_step(), 2);
    }

    void download_saves_the_package_and_shows_its_folder() {
        session->sign_in();
        open_wizard();
        go_to(1);
        click("Download dashboard.zip");
        QLabel* status = wizard->findChild<QLabel*>("download_status");
        // Read straight after the click with no wait, so the text and the disabled button must be
        // set before the click handler returns.
        QCOMPARE(status->text(), QString("Downloading…"));
        QVERIFY(!button(wizard, "Download dashboard.zip")->isEnabled());
        QVERIFY(wait_for([&] { return status->text().startsWith("✓"); }));
        const auto target = settings_ui::dashboard_package_path();
        QCOMPARE(status->text(), "✓  Saved to " + q(target.string()));
        // These four bytes open a zip file. rfind() with position 0 can match only at the very
        // start of the text.
        QVERIFY(test::read_file(target).rfind("PK\x03\x04", 0) == 0);
        // value(0) gives an empty URL when nothing was opened, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(browser->opened.value(0), QUrl::fromLocalFile(q(target.parent_path().string())));
    }

    void readme_opens_the_unpacked_guide_or_the_help_page() {
        open_wizard();
        go_to(2);
        const auto guide = settings_ui::dashboard_readme_path();
        // With its folder removed the guide cannot be there, so the click has to fall back to the
        // help page.
        std::filesystem::remove_all(guide.parent_path());
        click("Open full step-by-step README (opens README.html) →");
        QCOMPARE(browser->opened.value(0).toString(),
                 q(session->service.base_url()) + "/help/self-host-dashboard");
        std::filesystem::create_directories(guide.parent_path());
        test::write_file(guide, "<h1>guide</h1>");
        click("Open full step-by-step README (opens README.html) →");
        // The list is not cleared between the clicks, so the second address is at index 1.
        QCOMPARE(browser->opened.value(1), QUrl::fromLocalFile(q(guide.string())));
        QVERIFY(label_containing(wizard, "Replace \"change-me-to-a-long-random-string\" with"));
    }
};

// The generated main() creates the application object that the widgets need, then runs the private
// slots in the order they are declared.
QTEST_MAIN(TestSelfHostWizard)
#include "test_self_host_wizard.moc"
