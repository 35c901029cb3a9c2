// The bug-report dialog against the service stand-in: what it sends, the states it shows,
// a retry after a failure, and a dialog closed while its report is under way.
#include "core/settings.h"
#include "support/bug_report_dialog.h"

#include "markup_check.h"
#include "raw_capture_server.h"
#include "service_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace glimbrel;
using support::BugReportDialog;

namespace {

// Matches the full text exactly and returns null when there is no such button. The tests use that
// null to show that "Cancel" is gone after a report was sent.
QPushButton* button_named(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Opens a dialog for one test and reaches its widgets. The dialog deletes itself when closed, so
// it is held by a QPointer that turns null at that moment; the helpers below dereference it and
// may be called only while it is alive.
struct Form {
    QPointer<BugReportDialog> dialog;

    Form() : dialog(new BugReportDialog) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    // Deletes the dialog only if the test left it open; one that was closed is already gone and
    // the pointer is null.
    ~Form() {
        if (dialog)
            delete dialog;
    }
    // Without a name this returns the first child of the type, which is enough for widgets such as
    // the combo box or the progress bar. Labels are looked up by name because the dialog has
    // several.
    template <typename T> T* find(const char* name = nullptr) const {
        return name ? dialog->findChild<T*>(name) : dialog->findChild<T*>();
    }
    QPushButton* submit() const { return find<QPushButton>("primary"); }
    QPushButton* cancel() const { return button_named(dialog, "Cancel"); }
    QString status() const { return find<QLabel>("status")->text(); }
    bool busy() const { return find<QProgressBar>()->isVisible(); }

    void describe(const QString& text) { find<QPlainTextEdit>()->setPlainText(text); }
    // Returns right after the click, while the report is still under way, so callers poll for its
    // outcome. If the description is too short, the click opens a message box instead;
    // message_box_text() handles that case.
    void send(const QString& text) {
        describe(text);
        QTest::mouseClick(submit(), Qt::LeftButton);
    }
};

// The text of the message box that `action` opens, which is then closed.
QString message_box_text(const std::function<void()>& action) {
    QString text;
    // The timer is set before the action because a modal box holds up the action in its own event
    // loop. The timer fires inside that loop, reads the box and closes it, which lets the action
    // return. If no box is open by then, the text stays empty.
    QTimer::singleShot(0, [&text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->windowTitle() + "|" + box->text();
            box->close();
        }
    });
    action();
    return text;
}

} // namespace

// Each test scripts the answers of the service, drives a dialog through Form and then reads the
// requests the service received. Sending runs in a worker beside the event loop, so results are
// awaited with the QTRY macros. The session lives for the whole run, and init() brings it back to
// a signed-out start before each test.
class TestBugReportDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;
    // Another server, where a redirect may point; nothing may reach it.
    test::RawCaptureServer other{test::RawCaptureServer::json_answer("{}")};

    // Tests compare this with exact numbers such as 0 or 1, so they depend on init() leaving no
    // reports from an earlier test.
    std::size_t received() const { return session->sent("/api/bug-reports").size(); }
    // Needs at least one received report, so a test first waits for received() or for the final
    // status.
    nlohmann::json last_report() const { return session->sent("/api/bug-reports").back(); }

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    void init() { session->start_signed_out(); }

    void the_form_at_start() {
        // The account is saved before the dialog is built, because the e-mail field is filled from
        // it when the form opens, even though no one is signed in.
        account::save_account({{"email", "cached@example.com"}});
        Form form;
        QCOMPARE(form.find<QComboBox>()->count(), 4);
        QCOMPARE(form.find<QComboBox>()->currentData().toString(), QString("normal"));
        QCOMPARE(form.find<QLineEdit>()->text(), QString("cached@example.com"));
        QVERIFY(form.find<QCheckBox>()->isChecked());
        QCOMPARE(form.submit()->text(), QString("Submit report"));
        QVERIFY(form.submit()->isEnabled());
        QVERIFY(!form.busy());
        // Only the end of the card is compared: the last bullet, which names the host of the
        // service in use, and the closing promise.
        QVERIFY(form.find<QLabel>("disclosure")
                    ->text()
                    .endsWith(QString::fromUtf8(
                        "• Network reachability to 127.0.0.1\n\nWe never collect personal "
                        "files, browsing history, or other apps’ data.")));
    }

    void description_length() {
        Form form;
        // The length counts after trimming. This text has 9 characters without its blanks and is
        // refused; the one sent further down has 10 and goes out, so the limit lies between them.
        const QString warning = message_box_text([&] { form.send("  123456789 \n "); });
        QCOMPARE(warning, QString::fromUtf8("Description too short|Please describe what happened "
                                            "in at least a sentence — it really helps us "
                                            "reproduce the issue."));
        QCOMPARE(form.submit()->text(), QString("Submit report"));
        // Leaves time for a report sent by mistake to arrive before the count is taken.
        QTest::qWait(200);
        QCOMPARE(received(), std::size_t(0));

        form.send("  1234567890 ");
        QTRY_COMPARE(received(), std::size_t(1));
        QCOMPARE(text(body_of(last_report())["user_description"]), QString("1234567890"));
    }

    void sent_with_diagnostics() {
        const std::string install_id = settings::load_settings()["install_id"];
        // The half-second delay keeps the report under way long enough for the button text, the
        // disabled state and the progress bar to be checked.
        session->service.script("/api/bug-reports", nlohmann::json::array({{{"delay_ms", 500}}}));
        Form form;
        // Index 3 is the last of the four severities and is sent as "crash", as checked below.
        form.find<QComboBox>()->setCurrentIndex(3);
        form.find<QLineEdit>()->setText("  me@example.com ");
        form.send("The editor froze after saving.");
        // These three checks run straight after the click with no waiting, so the dialog must
        // switch to its sending state within the click itself.
        QCOMPARE(form.submit()->text(), QString::fromUtf8("Sending…"));
        QVERIFY(!form.submit()->isEnabled());
        QVERIFY(form.busy());
        // The window keeps running while the service takes its time.
        QTRY_COMPARE(form.status(), QString::fromUtf8("Sending report…"));
        QTRY_VERIFY(form.status().startsWith("Report received. Ref: BR-"));

        const nlohmann::json request = last_report();
        QCOMPARE(text(request["headers"]["Content-Type"]), QString("application/json"));
        QCOMPARE(text(request["headers"]["X-Install-ID"]), QString::fromStdString(install_id));
        QVERIFY(!request["headers"].contains("Authorization"));
        // An ordered object keeps the keys as they arrived, so the comparison below covers the
        // order of the fields as well as their names.
        const nlohmann::ordered_json body = body_of(request);
        QStringList fields;
        for (const auto& [key, value] : body.items())
            fields << QString::fromStdString(key);
        QCOMPARE(fields, QStringList({"user_description", "email", "app_version", "severity",
                                      "diagnostics"}));
        QCOMPARE(text(body["user_description"]), QString("The editor froze after saving."));
        QCOMPARE(text(body["email"]), QString("me@example.com"));
        QCOMPARE(text(body["app_version"]), QString("2.1.5"));
        QCOMPARE(text(body["severity"]), QString("crash"));
        QVERIFY(body["diagnostics"].contains("system"));
        QVERIFY(body["diagnostics"].contains("log_tail"));
        // The install id travels twice, in a header and inside the diagnostics, and both must
        // match the one in the settings.
        QCOMPARE(text(body["diagnostics"]["app"]["install_id"]),
                 QString::fromStdString(install_id));
    }

    void signed_in_sends_the_token() {
        const std::string token = session->service.issue_token();
        // The token is stored before the report is sent. With the signed-out state from init()
        // there is no Authorization header, as sent_with_diagnostics() checks.
        QVERIFY(account::save_token(token));
        Form form;
        form.send("Uploads fail since this morning.");
        QTRY_COMPARE(received(), std::size_t(1));
        QCOMPARE(text(last_report()["headers"]["Authorization"]),
                 QString::fromStdString("Bearer " + token));
    }

    void declined_diagnostics() {
        Form form;
        form.find<QCheckBox>()->setChecked(false);
        form.send("Crash on start.");
        QTRY_COMPARE(received(), std::size_t(1));
        const nlohmann::ordered_json body = body_of(last_report());
        // The note about declining is added to the user's own text after a blank line, so it is
        // visible in the description itself.
        QCOMPARE(text(body["user_description"]),
                 QString("Crash on start.\n\n[user declined to include diagnostics]"));
        const nlohmann::ordered_json& record = body["diagnostics"];
        // Exactly three keys remain: the opt-out mark, the app version and the time of sending. An
        // extra key would mean that something was gathered despite the refusal.
        QCOMPARE(int(record.size()), 3);
        QCOMPARE(text(record["opted_out"]), QString("true"));
        QCOMPARE(text(record["app"]), QString(R"({"version":"2.1.5"})"));
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}$)")
                    .match(text(record["submitted_at"]))
                    .hasMatch());
    }

    void sent_states_data() {
        QTest::addColumn<QString>("script"); // answers for /api/bug-reports; "" = the usual
        QTest::addColumn<QString>("status");
        // A success status is enough. With an id in the answer the status line shows it, and with
        // a body that is not JSON the reference stays empty, but the report still counts as
        // received.
        QTest::newRow("201 with an id")
            << scripted(json_answer(201, {{"id", "R-77"}})) << "Report received. Ref: R-77";
        QTest::newRow("200 without JSON")
            << scripted(text_answer(200, "thanks")) << "Report received. Ref: ";
    }
    void sent_states() {
        QFETCH(QString, script);
        QFETCH(QString, status);
        // The script travels through the data table as text, so it is parsed back into JSON here.
        session->service.script("/api/bug-reports", nlohmann::json::parse(script.toStdString()));
        Form form;
        form.send("Something went wrong here.");
        QTRY_COMPARE(form.status(), status);
        QCOMPARE(form.submit()->text(), QString("Submitted"));
        QVERIFY(!form.submit()->isEnabled());
        QVERIFY(!form.busy());
        QVERIFY(form.find<QLabel>("status")->styleSheet().contains("#6fb55c"));
        // Nothing is left to cancel.
        QVERIFY(!form.cancel());
        QVERIFY(button_named(form.dialog, "Close"));
        // Must come last: once the dialog has closed itself the form's helpers have nothing to
        // read. The 4-second limit leaves room for the 2-second delay.
        QTRY_VERIFY_WITH_TIMEOUT(!form.dialog, 4000); // closes itself after 2 s
    }

    // The card promises what this platform's diagnostics hold.
    void disclosure_names_this_platform() {
        Form form;
        const QString promised = form.find<QLabel>("disclosure")->text();
        QVERIFY2(!promised.contains("Windows"), qPrintable(promised));
        QVERIFY(promised.contains("• OS + distribution version, kernel, CPU/RAM, monitors/DPI"));
    }

    // The status column holds the beginning of the expected text, not all of it, because the part
    // after "Network error: " is left open. An "error" value in a JSON answer is shown as it is;
    // otherwise the HTTP status is named.
    void failures_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("status");
        QTest::newRow("500 with a JSON error")
            << scripted(json_answer(500, {{"error", "Database unavailable"}}))
            << "Couldn't send: Database unavailable";
        QTest::newRow("500 without JSON")
            << scripted(text_answer(500, "<html>oops</html>", "text/html"))
            << "Couldn't send: HTTP 500";
        QTest::newRow("400 JSON without error")
            << scripted(json_answer(400, {{"detail", "x"}})) << "Couldn't send: HTTP 400";
        QTest::newRow("markup in the error")
            << scripted(json_answer(500, {{"error", "<b>Busy</b>"}}))
            << "Couldn't send: <b>Busy</b>";
        // The other server is real and listening, so a followed redirect would leave a request
        // there, which failures() checks for at its end.
        QTest::newRow("redirected to another server")
            << scripted(nlohmann::json{{"status", 307}, {"location", other.base_url() + "/r"}})
            << "Couldn't send: Unexpected error: The server redirected the request to another "
               "server (" +
                   QString::fromStdString(other.base_url()) + "/r); not followed";
        QTest::newRow("connection lost")
            << scripted(dropped_answer()) << "Couldn't send: Network error: ";
        // Silence past the report's 30-second time-out.
        QTest::newRow("timed out")
            << scripted(nlohmann::json{{"delay_ms", 40000}}) << "Couldn't send: Network error: ";
    }
    void failures() {
        QFETCH(QString, script);
        QFETCH(QString, status);
        session->service.script("/api/bug-reports", nlohmann::json::parse(script.toStdString()));
        Form form;
        form.send("The upload toast never goes away.");
        // The limit of 40 seconds is needed for the row that times out: the report gives up only
        // after 30 seconds, far beyond the usual wait of the QTRY macros.
        QTRY_VERIFY_WITH_TIMEOUT(form.status().startsWith("Couldn't send: "), 40000);
        QVERIFY2(form.status().startsWith(status), qPrintable(form.status()));
        // The error text comes from the service, so the label has to show it as plain text;
        // "<b>Busy</b>" must appear with its tags.
        QVERIFY(!test::reads_markup(form.find<QLabel>("status")));
        QCOMPARE(form.submit()->text(), QString("Try again"));
        // Unlike after a success, the button stays usable, so the same dialog can send again.
        QVERIFY(form.submit()->isEnabled());
        QVERIFY(!form.busy());
        QVERIFY(form.find<QLabel>("status")->styleSheet().contains("#ff6b6b"));
        QCOMPARE(other.header_blocks().size(), std::size_t(0));
    }

    void try_again_sends_the_current_fields() {
        session->service.script("/api/bug-reports",
                                nlohmann::json::array({json_answer(503, {{"error", "Busy"}})}));
        Form form;
        form.send("First attempt at a description.");
        QTRY_COMPARE(form.status(), QString("Couldn't send: Busy"));
        form.find<QLineEdit>()->setText("later@example.com");
        // The same button now reads "Try again", and send() finds it by its object name. The
        // script held a single answer, so this second request gets the service's usual one.
        form.send("Second, better description.");
        QTRY_VERIFY(form.status().startsWith("Report received. Ref: BR-"));
        const auto sent = session->sent("/api/bug-reports");
        // Both attempts reached the service. The second must carry the text and address now in the
        // fields, not those kept from the first.
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(text(body_of(sent[1])["user_description"]),
                 QString("Second, better description."));
        QCOMPARE(text(body_of(sent[1])["email"]), QString("later@example.com"));
    }

    void closed_while_sending() {
        session->service.script("/api/bug-reports", nlohmann::json::array({{{"delay_ms", 700}}}));
        Form form;
        form.send("Closing the window right away.");
        // Waits until the request has arrived, so the dialog is closed in the middle of it. The
        // 700 ms delay keeps the answer back until then.
        QTRY_COMPARE(received(), std::size_t(1));
        // The worker is fetched while the dialog still exists, and the QPointer shows later when
        // the worker itself has been deleted.
        QPointer<support::SubmitWorker> worker = form.dialog->worker();
        QVERIFY(worker);
        // Watches the worker directly, since no window is left to show the outcome.
        QSignalSpy outcome(worker.data(), &support::SubmitWorker::succeeded);
        QTest::mouseClick(form.cancel(), Qt::LeftButton);
        QTRY_VERIFY(!form.dialog);
        // The report finishes in the background and its worker goes away; the outcome
        // reaches no window.
        QTRY_COMPARE(outcome.count(), 1);
        QTRY_VERIFY(!worker);
    }

    void closed_before_the_report_leaves() {
        Form form;
        form.send("Closing while the diagnostics are gathered.");
        // There is no waiting between send and close, so the report is stopped before its request
        // goes out. The worker must still go away, and the service must have received nothing.
        QPointer<support::SubmitWorker> worker = form.dialog->worker();
        form.dialog->close();
        QTRY_VERIFY(!worker);
        QCOMPARE(received(), std::size_t(0));
    }
};

// Provides the application object and event loop that the dialogs, timers and workers need, and
// runs each test once per row where a matching _data slot exists.
QTEST_MAIN(TestBugReportDialog)
#include "test_bug_report_dialog.moc"
