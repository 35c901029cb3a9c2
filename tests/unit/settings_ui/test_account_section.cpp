// The account panel against the service stand-in: each view, each way in and out of it,
// and workers that outlive the panel.
#include "settings_ui/account_section.h"
#include "settings_ui/dashboard_download.h"
#include "settings_ui/password_field.h"
#include "settings_ui/self_host_wizard.h"

#include "account/auth_client.h"
#include "core/credentials.h"

#include "account_panel_session.h"
#include "file_bytes.h"
#include "markup_check.h"
#include "ui_lookup.h"
#include "url_catcher.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

using namespace glimbrel;
using settings_ui::AccountSection;

namespace {

// Clicks the link in a rich-text label (its text starts with the link or is only the link).
void click_link(QLabel* link) {
    // A label that was not found fails here. The check leaves only this helper, so the calling
    // test runs on and fails again at what it expects next.
    QVERIFY(link);
    // Six pixels from the left edge and halfway down lies on the first letters of the link,
    // however wide the label is. The centre of a wide label could miss the link.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(6, link->height() / 2));
}

QLabel* browser_sign_in_link(QWidget* panel) {
    return label_containing(panel, "Sign in with browser instead");
}

// The seconds between the polls of a device code: the least the program waits.
constexpr int DEVICE_INTERVAL_S = 3;

} // namespace

class TestAccountSection : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountPanelSession> session;
    // Records the addresses the panel opens, in order, so that tests can compare them by index.
    std::unique_ptr<UrlCatcher> browser;
    // Declared last and so destroyed first, before the session it talks to. Normally cleanup has
    // emptied it by then.
    std::unique_ptr<AccountSection> panel;

    // The loading line exists as a widget only while the page waits for an answer, so finding it
    // by its object name tells the state.
    bool loading() const { return panel->findChild<QLabel*>("account_loading") != nullptr; }

    // Opens the page and waits for the service's answer, when signed in.
    AccountSection* open_panel() {
        panel = std::make_unique<AccountSection>();
        panel->resize(560, 720);
        // The checks of visibility and the simulated clicks need a page that is shown.
        panel->show();
        // QVERIFY leaves its function with a plain return, which a function that gives a pointer
        // cannot contain. The lambda takes that return: a timeout is recorded as a failure, and
        // the caller still gets the panel.
        [&] { QVERIFY(wait_for([&] { return !loading(); })); }();
        return panel.get();
    }

    // Takes the first line edit the search meets. The password field's input is a line edit too,
    // so this holds only while the e-mail field is found before it.
    QLineEdit* email() const { return panel->findChild<QLineEdit*>(); }
    settings_ui::PasswordField* password() const {
        return panel->findChild<settings_ui::PasswordField*>();
    }
    // Looks for both captions, because the button changes its text while a sign-in runs and tests
    // need to find it in that state too.
    QPushButton* sign_in_button() const {
        for (auto* found : panel->findChildren<QPushButton*>())
            if (found->text() == "Sign in" || found->text() == "Signing in…")
                return found;
        // Null means that the form is not showing, which is what shows_form() goes by.
        return nullptr;
    }
    // Each view is recognised by something only it has: the form by its sign-in button, the
    // account by "Sign out", the pairing page by its heading. A form with a sign-in under way
    // still counts as the form.
    bool shows_form() const { return sign_in_button() != nullptr; }
    bool shows_signed_in() const { return button(panel.get(), "Sign out") != nullptr; }
    bool shows_pairing() const { return label(panel.get(), "Pair this device") != nullptr; }

    // Returns with the request still running, so that a test can look at the busy form. Callers
    // wait for the outcome themselves. The form has to be open, since the fields are used without
    // a check.
    void type_and_sign_in(const QString& mail, const QString& pass) {
        email()->setText(mail);
        password()->set_text(pass);
        QTest::mouseClick(sign_in_button(), Qt::LeftButton);
    }

    void start_device_flow() {
        click_link(browser_sign_in_link(panel.get()));
        QVERIFY2(wait_for([&] { return session->count("/api/auth/device/code") > 0; }),
                 "no device code was asked for");
    }

    // The next flow's device code is `code`, which tells its polls from other flows' polls,
    // to be polled `interval` seconds apart.
    void next_device_code_is(const std::string& code, int interval = DEVICE_INTERVAL_S) {
        // Scripts one answer, so it has to be called before each flow that is to be told apart.
        // The user code is the same every time; only the device code differs.
        session->service.script(
            "/api/auth/device/code",
            nlohmann::json::array(
                {json_answer(200, {{"device_code", code},
                                   {"user_code", "WDJB-MJHT"},
                                   {"verification_uri", session->service.base_url() + "/device"},
                                   {"interval", interval}})}));
    }
    std::size_t polls_of(const std::string& code) const {
        std::size_t polls = 0;
        for (const auto& request : session->sent("/api/auth/device/token"))
            polls += body_of(request)["device_code"] == code ? 1 : 0;
        return polls;
    }

  private slots:
    void initTestCase() {
        test::ServiceStandIn::Options service;
        service.device_interval = DEVICE_INTERVAL_S;
        session = std::make_unique<AccountPanelSession>(service);
        // The web schemes cover the service's pages, and "file" covers the folder that the
        // download's box opens.
        browser = std::make_unique<UrlCatcher>(QStringList{"http", "https", "file"});
    }
    void init() {
        // Runs before each test and each data row, so that a token or cached account from the one
        // before cannot decide which view opens. Tests that need an account call sign_in()
        // afterwards.
        session->start_signed_out();
        browser->opened.clear();
    }
    void cleanup() {
        // Boxes left open by a test are closed while the panel they came from still exists.
        close_boxes();
        panel.reset();
    }

    void signed_out_form_asks_for_the_email_first() {
        open_panel();
        QVERIFY(shows_form());
        QVERIFY(label(panel.get(), "Account"));
        QVERIFY(label(panel.get(), "Sign in to sync every screenshot to your personal library"));
        QVERIFY(label_containing(panel.get(), "127.0.0.1"));
        QCOMPARE(email()->text(), QString());
        // focusWidget() gives the child that holds the focus within the panel, even when the
        // window itself is not active. The check therefore does not depend on the desktop giving
        // the test window the focus.
        QCOMPARE(panel->focusWidget(), email());
        auto* keep = panel->findChild<QCheckBox*>();
        QVERIFY(keep && keep->isChecked());
        QCOMPARE(keep->text(), QString("Keep me signed in on this computer"));
    }

    void cached_email_is_filled_in_and_the_password_focused() {
        // Stores an account record but no token. The user counts as signed out, yet the e-mail is
        // known, so only the password is left to type.
        account::save_account({{"email", "cached@example.com"}});
        open_panel();
        QVERIFY(shows_form());
        QCOMPARE(email()->text(), QString("cached@example.com"));
        QCOMPARE(panel->focusWidget(), password()->input());
    }

    void links_open_their_pages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("forgot") << "Forgot?"
                                << "/forgot-password";
        QTest::newRow("sign up") << "Create one — free"
                                 << "/signup";
    }
    void links_open_their_pages() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        open_panel();
        click_link(label_containing(panel.get(), text));
        // value(0) gives an empty URL when nothing was opened, so a dead link shows up as a failed
        // comparison and not as an access past the end.
        QCOMPARE(browser->opened.value(0).toString(), qtext(session->service.base_url()) + path);
    }

    void empty_fields_are_refused_without_a_call_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("password_focused");
        // Three spaces stand for an address of blanks only, which has to be refused like a missing
        // one. The last column says which field gets the focus: the first one that lacks its text.
        QTest::newRow("no e-mail") << "   "
                                   << "Enter your email address." << false;
        QTest::newRow("no password") << "user@example.com"
                                     << "Enter your password." << true;
    }
    void empty_fields_are_refused_without_a_call() {
        QFETCH(QString, mail);
        QFETCH(QString, message);
        QFETCH(bool, password_focused);
        open_panel();
        email()->setText(mail);
        // Enter in the e-mail field submits the form just as the button does.
        QTest::keyClick(email(), Qt::Key_Return);
        QLabel* error = label(panel.get(), message);
        QVERIFY(error && error->isVisible());
        // The cast brings both branches to QWidget*, the type focusWidget() returns, as QCOMPARE
        // wants the same type on both sides.
        QCOMPARE(panel->focusWidget(),
                 password_focused ? static_cast<QWidget*>(password()->input()) : email());
        // A request sent in spite of the message would need a moment to arrive; counting at once
        // could miss it.
        QTest::qWait(100);
        QCOMPARE(session->count("/api/auth/login"), std::size_t(0));
    }

    void wrong_password_reenables_the_form_with_the_message() {
        open_panel();
        type_and_sign_in("user@example.com", "wrong horse");
        QVERIFY(wait_for([&] { return label(panel.get(), "Incorrect email or password."); }));
        QVERIFY(email()->isEnabled() && password()->input()->isEnabled());
        QCOMPARE(sign_in_button()->text(), QString("Sign in"));
        // What was typed stays in both fields, so that the user can correct the password without
        // starting over.
        QCOMPARE(password()->text(), QString("wrong horse"));
        QCOMPARE(email()->text(), QString("user@example.com"));
        QCOMPARE(panel->focusWidget(), password()->input());
        QVERIFY(!account::is_logged_in());
    }

    void password_sign_in_shows_the_account_once() {
        session->service.script("/api/auth/login", nlohmann::json::array({{{"delay_ms", 600}}}));
        open_panel();
        QSignalSpy changed(panel.get(), &AccountSection::account_changed);
        type_and_sign_in("user@example.com", "correct horse");
        // Checked without waiting: the click handler has to switch the form to its busy state
        // before it returns, or a second click could get in.
        QCOMPARE(sign_in_button()->text(), QString("Signing in…"));
        QVERIFY(!sign_in_button()->isEnabled() && !email()->isEnabled() &&
                !password()->input()->isEnabled() && !panel->findChild<QCheckBox*>()->isEnabled());
        // Clicks and Enter while it runs start nothing.
        QTest::keyClick(password()->input(), Qt::Key_Return);
        // A simulated click on a disabled button would be swallowed by Qt. Emitting the signal
        // directly reaches the panel's handler, so this tests that the handler itself refuses a
        // second sign-in.
        emit sign_in_button()->clicked();
        QVERIFY(wait_for([&] { return shows_signed_in(); }));
        // One signal and one request, although the button, Enter and the emitted signal each asked
        // for a sign-in.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->count("/api/auth/login"), std::size_t(1));
        QVERIFY(label(panel.get(), "Signed in as Test User"));
        // The checkbox is ticked by default, so the token ends up in the credential store; the
        // next test covers the other case.
        QVERIFY(core::read_credential("glimbrel", "access_token").value);
    }

    // Unticked, the token lives in this process only: nothing in the credential store or
    // on disk, yet the panel is signed in.
    void unticked_keep_me_signed_in_stores_no_token() {
        open_panel();
        panel->findChild<QCheckBox*>()->setChecked(false);
        type_and_sign_in("user@example.com", "correct horse");
        QVERIFY(wait_for([&] { return shows_signed_in(); }));
        QVERIFY(account::is_logged_in());
        QVERIFY(!core::read_credential("glimbrel", "access_token").value);
        QVERIFY(!std::filesystem::exists(session->profile.user_dir() / "token.dat"));
        // Clearing has to drop the token held in memory too, even though nothing was stored.
        account::clear_token();
        QVERIFY(!account::is_logged_in());
    }

    void eye_button_shows_and_hides_the_password() {
        open_panel();
        settings_ui::PasswordField* field = password();
        QToolButton* eye = field->eye_button();
        field->resize(300, 40);
        // Lets the resize reach the layout before the geometry is read.
        QTest::qWait(20);
        // The button is placed 34 pixels from the input's right edge and centred for a height of
        // 30. For an input of 300 by 40 that would be x = 300 - 34 = 266 and y = (40 - 30) / 2 =
        // 5.
        QCOMPARE(eye->geometry().topLeft(),
                 QPoint(field->input()->width() - 34, (field->input()->height() - 30) / 2));
        QCOMPARE(eye->toolTip(), QString("Show password"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->input()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QString("Hide password"));
        // A click on the eye leaves the focus in the input, so that typing can go on.
        QCOMPARE(panel->focusWidget(), field->input());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->input()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), QString("Show password"));
        field->set_enabled(false);
        QVERIFY(!eye->isEnabled() && !field->input()->isEnabled());
    }

    void eye_icons_differ_by_mode() {
        // Drawn at 18 by 18, the size that the pixel position below refers to.
        const QImage show = settings_ui::_eye_icon("show").pixmap(18, 18).toImage();
        const QImage hide = settings_ui::_eye_icon("hide").pixmap(18, 18).toImage();
        QVERIFY(show != hide);
        // The crossing line runs through the top-left corner, clear of the eye.
        QCOMPARE(qAlpha(show.pixel(3, 3)), 0);
        QVERIFY(qAlpha(hide.pixel(3, 3)) > 0);
    }

    void device_flow_pending_shows_the_code_and_opens_the_browser() {
        open_panel();
        start_device_flow();
        QVERIFY(wait_for([&] { return shows_pairing(); }));
        QCOMPARE(panel->findChild<QLabel*>("user_code")->text(), QString("WDJB-MJHT"));
        const QString host = QUrl(qtext(session->service.base_url())).authority();
        QVERIFY(label(panel.get(), "We opened your browser to " + host + "/device"));
        QVERIFY(panel->findChild<QProgressBar*>());
        const QString complete = qtext(session->service.base_url()) + "/device?code=WDJB-MJHT";
        // The first address was opened by the flow itself; the button below adds the second, with
        // the user code filled in again.
        QCOMPARE(browser->opened.value(0).toString(), complete);
        QTest::mouseClick(button(panel.get(), "Open browser again"), Qt::LeftButton);
        QCOMPARE(browser->opened.value(1).toString(), complete);
        // A second click on the link while the flow waits started nothing.
        QCOMPARE(session->count("/api/auth/device/code"), std::size_t(1));
    }

    void open_browser_again_without_a_complete_address_opens_the_device_page() {
        // This answer has neither an interval nor an address with the code in it, so the panel has
        // to manage with what is left.
        session->service.script(
            "/api/auth/device/code",
            nlohmann::json::array(
                {{{"status", 200},
                  {"body", "{\"device_code\":\"d1\",\"user_code\":\"ABCD-EFGH\","
                           "\"verification_uri\":\"http://127.0.0.1:9/device\"}"}}}));
        open_panel();
        start_device_flow();
        QVERIFY(wait_for([&] { return shows_pairing(); }));
        QTest::mouseClick(button(panel.get(), "Open browser again"), Qt::LeftButton);
        // The button opens the device page under the program's own base URL, not the address in
        // the answer, which names another port.
        QCOMPARE(browser->opened.value(1).toString(),
                 qtext(session->service.base_url()) + "/device");
    }

    void two_quick_clicks_start_one_flow() {
        // The delay keeps the first request unanswered during the second click.
        session->service.script("/api/auth/device/code",
                                nlohmann::json::array({{{"delay_ms", 500}}}));
        open_panel();
        // Looked up once for both clicks: the form stays in place until the code arrives, so the
        // label is still there for the second one.
        QLabel* link = browser_sign_in_link(panel.get());
        click_link(link);
        click_link(link);
        QVERIFY(wait_for([&] { return shows_pairing(); }));
        // Gives a second request time to arrive before the count.
        QTest::qWait(200);
        QCOMPARE(session->count("/api/auth/device/code"), std::size_t(1));
    }

    void device_flow_approved_signs_in_data() {
        // How many polls are answered with "not yet" before the approval.
        QTest::addColumn<int>("pending");
        QTest::newRow("at the first poll") << 0;
        QTest::newRow("after one pending poll") << 1;
    }
    void device_flow_approved_signs_in() {
        QFETCH(int, pending);
        const std::string token = test::approve_device_after(session->service, pending,
                                                             AccountPanelSession::account("pro"));
        // After the approval the signed-in page asks for the account on its own. This answer gives
        // it the same plan as the approval did.
        session->answer_me(AccountPanelSession::account("pro"));
        open_panel();
        QSignalSpy changed(panel.get(), &AccountSection::account_changed);
        start_device_flow();
        // Polls are 3 seconds apart, so the row with a pending one needs more than 3 seconds; 15
        // seconds leave room for that.
        QVERIFY(wait_for([&] { return shows_signed_in(); }, 15000));
        QCOMPARE(changed.count(), 1);
        // value_or turns a missing token into a failed comparison.
        QCOMPARE(account::load_token().value_or(""), token);
        QCOMPARE(qtext(account::load_account().value()["username"].get<std::string>()),
                 QString("tester"));
        // Each pending answer costs one poll and the approval one more: 1 request in the first
        // row, 2 in the second. More would mean that the polling went on after the approval.
        QCOMPARE(session->count("/api/auth/device/token"), std::size_t(pending + 1));
        QVERIFY(label(panel.get(), "  PRO  "));
    }

    void device_flow_failures_warn_and_return_to_the_form_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("denied") << "access_denied"
                                << "Device approval was denied. Try again.";
        QTest::newRow("expired") << "expired_token"
                                 << "Device code expired. Please try again.";
        QTest::newRow("start refused") << ""
                                       << "Connection error: HTTP 500";
    }
    void device_flow_failures_warn_and_return_to_the_form() {
        QFETCH(QString, error);
        QFETCH(QString, message);
        // Without an error name the flow fails at its first request, before there is a code to
        // poll for. The other rows get a code and fail while polling.
        if (error.isEmpty())
            session->service.script("/api/auth/device/code",
                                    nlohmann::json::array({{{"status", 500}, {"body", "{}"}}}));
        else
            test::end_device_flow_with(session->service, error.toStdString());
        open_panel();
        click_link(browser_sign_in_link(panel.get()));
        QVERIFY(wait_for([] { return open_box("Sign in failed") != nullptr; }));
        QCOMPARE(open_box("Sign in failed")->text(), message);
        // The form is already back while the warning is still open.
        QVERIFY(shows_form());
        QVERIFY(!account::is_logged_in());
    }

    // Cancelling is no failure: back to the form without a warning, and the polling stops.
    void back_to_password_sign_in_cancels_quietly() {
        next_device_code_is("cancelled");
        open_panel();
        start_device_flow();
        // Waits for a first poll, so that the cancel meets a flow that is between two polls.
        QVERIFY(wait_for([&] { return shows_pairing() && polls_of("cancelled") > 0; }));
        QTest::mouseClick(button(panel.get(), "Back to password sign-in"), Qt::LeftButton);
        // No waiting here: the form returns with the click, not when the worker notices the
        // cancel.
        QVERIFY(shows_form());
        // A new flow can start at once. By the second poll of one that waits a second longer,
        // the cancelled flow has reached its next attempt: it ends there, polling no more and
        // saying nothing.
        next_device_code_is("after-cancel", DEVICE_INTERVAL_S + 1);
        start_device_flow();
        // The new flow's polls are 3 + 1 = 4 seconds apart. When its second one arrives, at least
        // 4 seconds have passed since the cancel, more than the 3 seconds after which the old flow
        // would have polled again.
        QVERIFY(wait_for([&] { return polls_of("after-cancel") >= 2; }));
        QVERIFY(!open_box("Sign in failed"));
        // The old flow's end must not take the new flow's page away.
        QVERIFY(shows_pairing());
        QCOMPARE(polls_of("cancelled"), std::size_t(1));
    }

    void signed_in_view_names_the_account_and_its_plan_data() {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("colour");
        QTest::newRow("pro") << "pro"
                             << "  PRO  "
                             << "#f0a830";
        QTest::newRow("business") << "business"
                                  << "  BUSINESS  "
                                  << "#58a6ff";
        QTest::newRow("enterprise") << "enterprise"
                                    << "  ENTERPRISE  "
                                    << "#c38eff";
        // A plan without a colour of its own still gets a badge with its name in capitals, in the
        // neutral grey.
        QTest::newRow("team") << "team"
                              << "  TEAM  "
                              << "#666";
        // An account that names no plan is shown as free.
        QTest::newRow("no tier") << ""
                                 << "  FREE  "
                                 << "#666";
    }
    void signed_in_view_names_the_account_and_its_plan() {
        QFETCH(QString, tier);
        QFETCH(QString, badge);
        QFETCH(QString, colour);
        session->sign_in();
        // Scripted after sign_in(), because that call starts the session over.
        session->answer_me(AccountPanelSession::account(tier.toStdString()));
        open_panel();
        QVERIFY(shows_signed_in());
        QVERIFY(label(panel.get(), "Signed in as Test User"));
        QVERIFY(label(panel.get(), "Test User"));
        QVERIFY(label(panel.get(), "user@example.com"));
        const QString host = QUrl(qtext(session->service.base_url())).authority();
        // The address of the user's public page is made of the service's host and the username.
        QVERIFY(label(panel.get(), host + "/user/tester"));
        QLabel* plan = label(panel.get(), badge);
        QVERIFY(plan);
        QVERIFY(plan->styleSheet().contains("background: " + colour));
        QVERIFY(button(panel.get(), "Download Dashboard Source"));
        QVERIFY(button(panel.get(), "Self-Host Setup Wizard"));
        QVERIFY(label(panel.get(), "Glimbrel Vellary"));
        QTest::mouseClick(button(panel.get(), "Open my dashboard"), Qt::LeftButton);
        QCOMPARE(browser->opened.value(0).toString(),
                 qtext(session->service.base_url()) + "/dashboard");
    }

    // What the service says about the account is shown as text, also when it comes back
    // from the cache with the service out of reach.
    void account_text_is_shown_as_text_data() {
        QTest::addColumn<bool>("offline");
        QTest::newRow("from the service") << false;
        QTest::newRow("from the cache") << true;
    }
    void account_text_is_shown_as_text() {
        QFETCH(bool, offline);
        // Every field the page shows carries tags, the plan included.
        const nlohmann::json hostile = {{"email", "<i>a@b.example</i>"},
                                        {"display_name", "<img src=\"x\">Ann"},
                                        {"username", "<b>u</b>"},
                                        {"tier", "<u>pro</u>"}};
        session->sign_in();
        if (offline) {
            // The cached record is the only source in this row, as the dropped connection gives no
            // answer.
            account::save_account(hostile);
            session->service.script("/api/auth/me", nlohmann::json::array({{{"drop", true}}}));
        } else {
            session->answer_me(hostile);
        }
        open_panel();
        QVERIFY(shows_signed_in());
        const QString host = QUrl(qtext(session->service.base_url())).authority();
        // The plan is put in capitals together with its tags, so "<u>pro</u>" becomes "<U>PRO</U>"
        // between the badge's spaces.
        for (const QString& text :
             {QString("Signed in as <img src=\"x\">Ann"), QString("<img src=\"x\">Ann"),
              QString("<i>a@b.example</i>"), host + "/user/<b>u</b>", QString("  <U>PRO</U>  ")}) {
            QLabel* shown = label(panel.get(), text);
            QVERIFY2(shown, qPrintable(text));
            // Finding the label is not enough, because text() returns the tags whether or not the
            // label renders them. This asks whether it would read them as markup.
            QVERIFY2(!test::reads_markup(shown), qPrintable(text));
        }
    }

    void sign_in_error_is_shown_as_text() {
        session->service.script("/api/auth/login",
                                nlohmann::json::array({json_answer(
                                    400, {{"error", "<b>Locked</b> <img src=\"x\">"}})}));
        open_panel();
        type_and_sign_in("user@example.com", "horse battery");
        QLabel* error = nullptr;
        // The assignment is meant: it keeps the label for the next check, and the wait goes on
        // while it is null.
        QVERIFY(wait_for([&] { return error = label_containing(panel.get(), "<b>Locked</b>"); }));
        QVERIFY(!test::reads_markup(error));
    }

    void usage_card_shows_the_month_data() {
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("colour");
        // The percentage is current / limit: 3 of 50 gives 6, in blue. The rows below reach amber
        // at 38 / 50 = 76 and red at 45 / 50 = 90.
        QTest::newRow("low") << "{\"quota\":{\"limit\":50,\"current\":3,\"remaining\":47}}"
                             << "3 of 50 uploads" << 6 << "#58a6ff";
        QTest::newRow("76 %") << "{\"quota\":{\"limit\":50,\"current\":38,\"remaining\":12}}"
                              << "38 of 50 uploads" << 76 << "#f0a830";
        QTest::newRow("90 %") << "{\"quota\":{\"limit\":50,\"current\":45,\"remaining\":5}}"
                              << "45 of 50 uploads" << 90 << "#d96573";
        // 60 of 50 would be 120 percent; the bar stops at 100 and the text keeps the real numbers.
        QTest::newRow("over the limit")
            << "{\"quota\":{\"limit\":50,\"current\":60,\"remaining\":0}}"
            << "60 of 50 uploads" << 100 << "#d96573";
        // The answer claims that 0 remain while only 12 of 50 are used. The page has to work out
        // 50 - 12 = 38 itself and not repeat the answer's figure.
        QTest::newRow("remaining missing or stale")
            << "{\"quota\":{\"limit\":50,\"current\":12,\"remaining\":0}}"
            << "12 of 50 uploads" << 24 << "#58a6ff";
        // -1 stands for no bar at all, with no colour to check.
        QTest::newRow("no limit") << "{\"quota\":{\"current\":7},\"stats\":{}}"
                                  << "7 uploads" << -1 << "";
        // A limit of 0 is treated like a missing one, so no percentage is ever taken of it.
        QTest::newRow("limit 0") << "{\"quota\":{\"limit\":0,\"current\":2}}"
                                 << "2 uploads" << -1 << "";
    }
    void usage_card_shows_the_month() {
        QFETCH(QString, usage);
        QFETCH(QString, line);
        QFETCH(int, percent);
        QFETCH(QString, colour);
        session->sign_in();
        session->answer_usage(nlohmann::json::parse(usage.toStdString()));
        open_panel();
        QVERIFY(label(panel.get(), "USAGE THIS MONTH"));
        auto* bar = panel->findChild<QProgressBar*>();
        if (percent < 0) {
            QVERIFY(!bar);
            QLabel* unlimited = label_containing(panel.get(), "unlimited");
            // The count comes first, followed by a separator and the word for no limit.
            QVERIFY(unlimited && unlimited->text().startsWith(line + "  ·  "));
        } else {
            QVERIFY(label(panel.get(), line));
            QCOMPARE(bar->value(), percent);
            QVERIFY(bar->styleSheet().contains("background: " + colour));
            const auto quota = nlohmann::json::parse(usage.toStdString())["quota"];
            // Worked out as the page should do it, never below zero: for 60 of 50 it is 0, not
            // -10.
            const int left = std::max(0, quota["limit"].get<int>() - quota["current"].get<int>());
            QVERIFY(label(panel.get(), QString("%1 uploads remaining").arg(left)));
        }
        QLabel* library = label_containing(panel.get(), "Library: ");
        QVERIFY(library);
        // None of the rows gives library totals, so the line has to fall back to 0 and not
        // disappear.
        QVERIFY(library->text().contains(">0</b> images"));
    }

    void usage_library_totals() {
        session->sign_in();
        open_panel();
        QLabel* library = label_containing(panel.get(), "Library: ");
        QVERIFY(library);
        QVERIFY(library->text().contains(">12</b> images"));
        QVERIFY(library->text().contains(">345</b> views"));
    }

    void offline_signed_in_view_comes_from_the_cache_without_usage() {
        session->sign_in();
        account::save_account(AccountPanelSession::account("business"));
        session->service.script("/api/auth/me", nlohmann::json::array({{{"drop", true}}}));
        // The account can come from the cache, but the usage cannot, so the card is left out and
        // no old or empty numbers are shown.
        session->service.script("/api/user/usage", nlohmann::json::array({{{"drop", true}}}));
        open_panel();
        QVERIFY(shows_signed_in());
        QVERIFY(label(panel.get(), "  BUSINESS  "));
        QVERIFY(!label(panel.get(), "USAGE THIS MONTH"));
    }

    void soft_refresh_rerenders_only_for_a_new_plan() {
        session->sign_in();
        open_panel();
        auto* timer = panel->findChild<QTimer*>("soft_refresh");
        QVERIFY(timer && timer->isActive());
        // One minute in milliseconds, far longer than this test runs. The refreshes below are
        // therefore its own direct calls, not the timer's.
        QCOMPARE(timer->interval(), 60000);
        // Kept to compare pointers later: rendering the page again would build a new label, so the
        // same pointer means the page was left alone.
        QLabel* before = label(panel.get(), "  FREE  ");
        QVERIFY(before);

        panel->soft_refresh(); // same plan
        QTest::qWait(50);
        QCOMPARE(label(panel.get(), "  FREE  "), before);

        // A refresh that gets no answer must neither sign the user out nor change the plan shown.
        session->service.script("/api/auth/me", nlohmann::json::array({{{"drop", true}}}));
        panel->soft_refresh(); // the service fails
        QTest::qWait(50);
        QCOMPARE(label(panel.get(), "  FREE  "), before);

        // Two answers are needed: one for the soft refresh, and one for the page, which asks again
        // when it is rendered for the new plan.
        session->answer_me(AccountPanelSession::account("pro"), 2);
        panel->soft_refresh();
        QVERIFY(wait_for([&] { return label(panel.get(), "  PRO  ") && !loading(); }));
        QVERIFY(!label(panel.get(), "  FREE  "));
    }

    // A stalling service never holds the GUI thread: the page shows the cached account with a
    // loading line at once, the soft refresh returns before its answer, and both answers
    // land when they come.
    void a_stalling_service_leaves_the_page_responsive() {
        session->sign_in();
        account::save_account(AccountPanelSession::account("free"));
        // One answer that takes 1.5 seconds, long enough to tell a call that waits for it from one
        // that returns at once.
        auto slow_me = [](const std::string& tier) {
            auto answer = json_answer(200, {{"user", AccountPanelSession::account(tier)}});
            answer["delay_ms"] = 1500;
            return nlohmann::json::array({answer});
        };
        session->service.script("/api/auth/me", slow_me("free"));
        // Opened by hand, because open_panel() would wait until the loading line is gone, and that
        // line is what is checked here.
        panel = std::make_unique<AccountSection>();
        panel->show();
        QVERIFY(loading());
        QVERIFY(shows_signed_in());
        QVERIFY(label(panel.get(), "  FREE  "));
        QVERIFY(wait_for([&] { return !loading(); }));
        // The usage card is there once loading has ended.
        QVERIFY(label(panel.get(), "USAGE THIS MONTH"));

        // The new plan re-renders the page, which asks once more.
        session->service.script("/api/auth/me", slow_me("pro"));
        session->answer_me(AccountPanelSession::account("pro"));
        panel->soft_refresh();
        // The old plan is still shown right after the call, so soft_refresh() has returned without
        // waiting for the slow answer.
        QVERIFY(label(panel.get(), "  FREE  "));
        QVERIFY(wait_for([&] { return label(panel.get(), "  PRO  ") && !loading(); }));
    }

    void rejected_token_met_by_the_soft_refresh_signs_out_quietly() {
        session->sign_in();
        open_panel();
        // Status 401 means that the service no longer accepts the token, unlike a dropped
        // connection, which says nothing about it.
        session->service.script("/api/auth/me",
                                nlohmann::json::array({{{"status", 401}, {"body", "{}"}}}));
        panel->soft_refresh();
        QVERIFY(wait_for([] { return !account::is_logged_in(); }));
        // The cached account goes together with the token; otherwise the next page could still
        // show it.
        QVERIFY(!account::load_account());
        // The open page is not torn down under the user. It changes to the form only when it is
        // rendered again, here by the "Refresh" button.
        QVERIFY(shows_signed_in());
        QTest::mouseClick(button(panel.get(), "Refresh"), Qt::LeftButton);
        QVERIFY(wait_for([&] { return shows_form(); }));
    }

    void sign_out_asks_first() {
        session->sign_in();
        open_panel();
        QSignalSpy changed(panel.get(), &AccountSection::account_changed);
        QTest::mouseClick(button(panel.get(), "Sign out"), Qt::LeftButton);
        // The click returns while the question is still open, so the box can be examined and
        // answered from here.
        QMessageBox* box = open_box("Sign out");
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Sign out of Glimbrel on this device? Your screenshots "
                                      "remain safe in your library."));
        QTest::mouseClick(box_button(box, "No"), Qt::LeftButton);
        // Leaves time for a sign-out started by mistake to show itself.
        QTest::qWait(50);
        QVERIFY(shows_signed_in() && account::is_logged_in());
        QCOMPARE(changed.count(), 0);

        QTest::mouseClick(button(panel.get(), "Sign out"), Qt::LeftButton);
        QTest::mouseClick(box_button(open_box("Sign out"), "Yes"), Qt::LeftButton);
        QVERIFY(wait_for([&] { return shows_form(); }));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!account::is_logged_in());
        // One request after two questions: answering "No" sent nothing to the service.
        QCOMPARE(session->count("/api/auth/logout"), std::size_t(1));
    }

    // The panel goes while its worker runs: the sign-in still completes, and nothing is
    // delivered to the panel that is gone.
    void panel_closed_while_signing_in() {
        // Keeps the request open until the panel has been destroyed.
        session->service.script("/api/auth/login", nlohmann::json::array({{{"delay_ms", 800}}}));
        open_panel();
        type_and_sign_in("user@example.com", "correct horse");
        panel.reset();
        // The worker stores the token itself, so the sign-in does not depend on the panel.
        QVERIFY(wait_for([] { return account::is_logged_in(); }));
        // Keeps the event loop running a little longer, so that a result sent to the destroyed
        // panel would still be delivered within this test.
        QTest::qWait(300);
    }

    void panel_closed_while_a_device_code_waits() {
        next_device_code_is("abandoned");
        open_panel();
        start_device_flow();
        // The first poll shows that the worker is running before the panel is taken away.
        QVERIFY(wait_for([&] { return polls_of("abandoned") > 0; }));
        panel.reset();
        // By the second poll of a new panel's flow that waits a second longer, the first
        // would have polled again.
        next_device_code_is("after-abandon", DEVICE_INTERVAL_S + 1);
        open_panel();
        start_device_flow();
        // The new flow polls every 4 seconds and the abandoned one every 3, so by now a second
        // "abandoned" poll would have been counted.
        QVERIFY(wait_for([&] { return polls_of("after-abandon") >= 2; }));
        QCOMPARE(polls_of("abandoned"), std::size_t(1));
    }

    void dashboard_download_is_saved_and_shown() {
        session->sign_in();
        const auto target = settings_ui::dashboard_package_path();
        std::filesystem::create_directories(target.parent_path());
        // A package is already in place, so the download has to replace it and not merely create
        // the file.
        test::write_file(target, "an older download, longer than nothing");
        open_panel();
        QTest::mouseClick(button(panel.get(), "Download Dashboard Source"), Qt::LeftButton);
        QVERIFY(wait_for([] { return open_box("Dashboard downloaded") != nullptr; }));
        // The progress box has to be gone by the time the result is shown.
        QVERIFY(!open_box("Downloading Dashboard"));
        QMessageBox* box = open_box("Dashboard downloaded");
        QVERIFY(box->text().contains("<code>public_html/dashboard</code>"));
        const std::string zip = test::read_file(target);
        // Zip archives begin with these four bytes. rfind with position 0 looks only at the start,
        // so it works as a prefix test.
        QVERIFY(zip.rfind("PK\x03\x04", 0) == 0);
        // A zip stores its file names uncompressed, so the name can be found without unpacking.
        QVERIFY(zip.find("dashboard-package/config.php") != std::string::npos);
        const auto sent = session->service.requests("/api/vellary/dashboard-download");
        QCOMPARE(sent.size(), std::size_t(1));
        // The download is tied to the account: the request has to carry the stored token.
        QCOMPARE(qtext(sent[0]["headers"]["Authorization"].get<std::string>()),
                 qtext("Bearer " + account::load_token().value()));

        QTest::mouseClick(box_button(box, "Show in Explorer"), Qt::LeftButton);
        // The folder is opened, not the archive in it.
        QCOMPARE(browser->opened.value(0),
                 QUrl::fromLocalFile(qtext(target.parent_path().string())));
    }

    void dashboard_download_failure_is_reported() {
        session->sign_in();
        session->service.script("/api/vellary/dashboard-download",
                                nlohmann::json::array({{{"status", 500}, {"body", "{}"}}}));
        open_panel();
        QTest::mouseClick(button(panel.get(), "Download Dashboard Source"), Qt::LeftButton);
        QVERIFY(wait_for([] { return open_box("Download failed") != nullptr; }));
        QVERIFY(open_box("Download failed")->text().startsWith("HTTP 500"));
    }

    // An answer that is no package, or never ends, is reported and leaves the older package
    // as it was, with no partial file beside it.
    void broken_dashboard_download_keeps_the_older_package_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // The answers travel through the data table as JSON text and are parsed again in the test.
        const auto text = [](const nlohmann::json& json) {
            return QByteArray::fromStdString(json.dump());
        };
        // The body is sent over and over under the right content type, so it is the size limit
        // that has to end this download.
        QTest::newRow("endless") << text({{"endless", true},
                                          {"body", std::string(65536, 'x')},
                                          {"content_type", "application/zip"}})
                                 << "The download is larger than 50 MiB; stopped it";
        QTest::newRow("not a zip")
            << text({{"status", 200},
                     {"body", "<html>maintenance</html>"},
                     {"content_type", "text/html"}})
            << "The server's answer is not a zip archive; the package was not saved";
        QTest::newRow("cut off") << text({{"drop", true}}) << "";
    }
    void broken_dashboard_download_keeps_the_older_package() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        session->sign_in();
        const auto target = settings_ui::dashboard_package_path();
        std::filesystem::create_directories(target.parent_path());
        // Begins like a real archive but is otherwise recognisable, so the comparison below
        // notices if even one byte was replaced.
        const std::string older = "PK\x03\x04 an older package";
        test::write_file(target, older);
        session->service.script(
            "/api/vellary/dashboard-download",
            nlohmann::json::array({nlohmann::json::parse(answer.toStdString())}));
        open_panel();
        QTest::mouseClick(button(panel.get(), "Download Dashboard Source"), Qt::LeftButton);
        QVERIFY(wait_for([] { return open_box("Download failed") != nullptr; }));
        QVERIFY2(open_box("Download failed")->text().contains(message),
                 qPrintable(open_box("Download failed")->text()));
        open_box("Download failed")->accept();
        QCOMPARE(test::read_file(target), older);
        // Counts the entries of the package's folder. Only the older package may be there; a
        // second entry would be a partial file left by the failed download.
        const auto left = std::distance(std::filesystem::directory_iterator(target.parent_path()),
                                        std::filesystem::directory_iterator());
        QCOMPARE(left, 1);
    }

    void run_setup_wizard_after_the_download_opens_the_wizard() {
        session->sign_in();
        open_panel();
        QTest::mouseClick(button(panel.get(), "Download Dashboard Source"), Qt::LeftButton);
        QVERIFY(wait_for([] { return open_box("Dashboard downloaded") != nullptr; }));
        QTest::mouseClick(box_button(open_box("Dashboard downloaded"), "Run Setup Wizard"),
                          Qt::LeftButton);
        // The wizard is a child of the panel, so it is found by its type.
        auto* wizard = panel->findChild<settings_ui::SelfHostWizard*>();
        // It is modal, yet the click that opened it has already returned, so it was shown without
        // a nested event loop that would hold up the test.
        QVERIFY(wizard && wizard->isVisible() && wizard->isModal());
        // Closed here, because a modal window left open would block input to the panel.
        wizard->close();
    }
};

QTEST_MAIN(TestAccountSection)
#include "test_account_section.moc"
