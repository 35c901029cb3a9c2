#include "settings_ui/account_section.h"

#include "settings_ui/account_look.h"
#include "settings_ui/dashboard_download.h"
#include "settings_ui/device_flow_worker.h"
#include "settings_ui/password_field.h"
#include "settings_ui/password_login_worker.h"
#include "settings_ui/plan_badge.h"
#include "settings_ui/self_host_wizard.h"
#include "settings_ui/usage_card.h"

#include "account/auth_client.h"
#include "core/build_info.h"
#include "core/logging.h"
#include "core/settings_keys.h"
#include "core/worker_thread.h"
#include "platform/shell.h"
#include "widgets/control_marks.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {
namespace {

constexpr int SOFT_REFRESH_MS = 60000;
// The limit _cancel_device_flow() gives its wait, which blocks the GUI thread.
constexpr int CANCEL_WAIT_MS = 200;

auto account_log() {
    return log::get("glimbrel.account");
}

// Gives an empty string when the record is no object, lacks the key or holds another type there,
// so callers need a single isEmpty() test for all three. The checks come first because operator[]
// on a const JSON object needs an existing key and get() throws on a wrong type.
QString text_of(const account::Record& record, const char* key) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_string())
        return {};
    return QString::fromStdString(record[key].get<std::string>());
}

// The service's host (with its port, when it names one).
QString service_host() {
    // QUrl::port() is -1 when the URL names no port; only an explicit one is appended, as in
    // host:8443.
    const QUrl base(QString::fromStdString(api_base()));
    return base.port() == -1 ? base.host() : QString("%1:%2").arg(base.host()).arg(base.port());
}

// In an https URL the separator is found at index 5, so mid(8) starts at the host. Text without a
// separator comes back unchanged.
QString without_scheme(const QString& url) {
    const qsizetype at = url.indexOf("://");
    return at < 0 ? url : url.mid(at + 3);
}

// Takes every item out of `layout` and its inner layouts; widgets leave at once and are
// deleted later, since the click that got here may come from one of them.
void empty_layout(QLayout* layout) {
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // This empties the inner layout; the layout object itself is freed by the `delete
            // item` below.
            empty_layout(inner);
        }
        // For a widget this frees just the layout's wrapper, not the widget. For an inner layout,
        // the item is the layout itself, empty by now.
        delete item;
    }
}

// The plan field of an account record, null when it has none.
account::Record tier_field(const std::optional<account::Record>& record) {
    // A missing record and a record without a tier both give JSON null, so soft_refresh() sees no
    // change between the two.
    if (!record || !record->is_object() || !record->contains("tier"))
        return nullptr;
    return (*record)["tier"];
}

struct AccountAnswer {
    std::optional<account::Record> account; // fresh from the service, else nothing
    std::optional<account::Record> usage;
};

AccountAnswer fetch_account() {
    AccountAnswer answer;
    try {
        answer.account = account::refresh_account_cache();
        if (answer.account)
            answer.usage = account::fetch_usage();
    } catch (const std::exception& e) {
        account_log()->warn("Account refresh failed: {}", log::describe(e));
    }
    return answer;
}

std::optional<account::Record> refreshed_account() {
    try {
        return account::refresh_account_cache();
    } catch (const std::exception& e) {
        account_log()->debug("Soft refresh failed: {}", log::describe(e));
        return std::nullopt;
    }
}

} // namespace

// The timer is a member and also a child of this widget. Members are destroyed before the QWidget
// base, so the timer has left the child list by the time QWidget deletes its children. An
// exception that escapes the render() call below leaves the constructor and is caught by
// AccountPage.
AccountSection::AccountSection(QWidget* parent) : QWidget(parent), _refresh_timer(this) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(28, 24, 28, 24);
    _layout->setSpacing(8);
    _refresh_timer.setObjectName("soft_refresh");
    _refresh_timer.setInterval(SOFT_REFRESH_MS);
    connect(&_refresh_timer, &QTimer::timeout, this, &AccountSection::soft_refresh);
    _refresh_timer.start();
    render();
}

AccountSection::~AccountSection() {
    // A waiting device flow ends at its next poll instead of running on for minutes.
    if (_device_worker)
        _device_worker->cancel();
}

void AccountSection::render() {
    _clear();
    const int generation = ++_generation;
    if (!account::is_logged_in()) {
        _build_sign_in_form();
        return;
    }
    // The cached account at once, the service's answer when it comes.
    if (const auto cached = account::load_account())
        _build_signed_in_view(*cached, std::nullopt);
    else
        add_heading(_layout, "Account", "Signed in");
    auto* loading = new QLabel("Loading your account" + QString(QChar(0x2026)), this);
    loading->setObjectName("account_loading");
    loading->setAccessibleName("Loading your account");
    loading->setStyleSheet("color: #888; font-size: 11px;");
    _layout->insertWidget(1, loading);
    const bool started =
        start_worker_for(this, "account refresh", fetch_account,
                         [generation](AccountSection& self, const AccountAnswer& answer) {
                             if (generation == self._generation)
                                 self._show_account(answer.account, answer.usage);
                         });
    if (!started)
        _show_account(std::nullopt, std::nullopt);
}

void AccountSection::_show_account(const std::optional<account::Record>& fresh,
                                   const std::optional<account::Record>& usage) {
    _clear();
    const auto record = fresh ? fresh : account::load_account();
    if (record && account::is_logged_in())
        _build_signed_in_view(*record, usage);
    else
        _build_sign_in_form();
}

void AccountSection::soft_refresh() {
    const account::Record before = tier_field(account::load_account());
    const int generation = _generation;
    start_worker_for(
        this, "account soft refresh", refreshed_account,
        [before, generation](AccountSection& self, const std::optional<account::Record>& fresh) {
            // A render since then has its own answer coming.
            if (generation != self._generation)
                return;
            if (fresh && tier_field(fresh) != before)
                self.render();
        });
}

void AccountSection::_clear() {
    empty_layout(_layout);
    // deleteLater() keeps the old widgets alive until the event loop gets to them, so these
    // QPointers would not be null yet. Resetting them makes the null checks in the other methods
    // hold at once.
    _form = {};
}

void AccountSection::_build_sign_in_form() {
    add_heading(_layout, "Account", "Sign in to sync every screenshot to your personal library");

    const Card welcome = make_card("#1a2232", {20, 14, 20, 14}, 4);
    QVBoxLayout* welcome_layout = welcome.layout;
    welcome_layout->addWidget(
        make_label("Welcome back.",
                   "color: white; font-size: 15px; font-weight: 600; font-family: 'Segoe UI';"));
    const QString dashboard = QString::fromStdString(api_base()) + "/dashboard";
    auto* pitch =
        make_link_label("Sign in and every screenshot you take lands in your personal library at " +
                            service_link("/dashboard", without_scheme(dashboard),
                                         "color: #58a6ff; text-decoration: none;") +
                            " — searchable, sortable, shareable.",
                        "color: #c9d1d9; font-size: 12px;");
    pitch->setWordWrap(true);
    welcome_layout->addWidget(pitch);
    _layout->addWidget(welcome.frame);

    const QString field_label = "color: #ccc; font-size: 11px; font-weight: 600;";
    _layout->addSpacing(4);
    QLabel* email_label = make_label("Email", field_label);
    _layout->addWidget(email_label);
    _form.email = new QLineEdit;
    email_label->setBuddy(_form.email);
    _form.email->setPlaceholderText("you@example.com");
    _form.email->setStyleSheet(text_input_style());
    const auto cached = account::load_account();
    const QString cached_email = cached ? text_of(*cached, "email") : QString();
    _form.email->setText(cached_email);
    _layout->addWidget(_form.email);

    _layout->addSpacing(6);
    auto* password_row = new QHBoxLayout;
    QLabel* password_label = make_label("Password", field_label);
    password_row->addWidget(password_label);
    password_row->addStretch();
    password_row->addWidget(make_link_label(
        service_link("/forgot-password", "Forgot?", "color: #58a6ff; text-decoration: none;"),
        "font-size: 11px;"));
    _layout->addLayout(password_row);
    _form.password = new PasswordField("Your password");
    password_label->setBuddy(_form.password->input());
    _form.password->input()->setAccessibleName(password_label->text());
    _layout->addWidget(_form.password);

    _layout->addSpacing(8);
    _form.keep_signed_in = new QCheckBox("Keep me signed in on this computer");
    _form.keep_signed_in->setChecked(true);
    _form.keep_signed_in->setCursor(Qt::PointingHandCursor);
    _form.keep_signed_in->setStyleSheet(
        "QCheckBox { color: #9aa4b2; font-size: 11px; spacing: 6px; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border-radius: 3px;"
        " border: 1px solid #444; background: #2a2a2a; }"
        "QCheckBox::indicator:checked { background: #0078d4; }" +
        widgets::control_marks_style());
    _layout->addWidget(_form.keep_signed_in);

    _layout->addSpacing(4);
    _form.error = make_label({}, "color: #ff6b6b; background: #3a2020; border: 1px solid #553333;"
                                 " border-radius: 4px; padding: 8px 12px; font-size: 12px;");
    _form.error->setWordWrap(true);
    _form.error->hide();
    _layout->addWidget(_form.error);

    _form.sign_in = make_primary_button("Sign in");
    _form.sign_in->setMinimumHeight(38);
    connect(_form.sign_in, &QPushButton::clicked, this, &AccountSection::_sign_in);
    _layout->addWidget(_form.sign_in);
    connect(_form.email, &QLineEdit::returnPressed, this, &AccountSection::_sign_in);
    _form.password->returnPressed_connect([this] { _sign_in(); });

    _layout->addSpacing(12);
    auto* divider = new QHBoxLayout;
    for (int side = 0; side < 2; ++side) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet("background: #333;");
        divider->addWidget(line, 1);
        if (side == 0) {
            divider->addSpacing(10);
            auto* word = make_label("OR", "color: #666; font-size: 10px; letter-spacing: 0.2em;");
            word->setAlignment(Qt::AlignCenter);
            divider->addWidget(word);
            divider->addSpacing(10);
        }
    }
    _layout->addLayout(divider);

    _layout->addSpacing(8);
    auto* signup_row = new QHBoxLayout;
    signup_row->addWidget(make_label("Don't have an account?", "color: #9aa4b2; font-size: 12px;"));
    signup_row->addWidget(
        make_link_label(service_link("/signup", "Create one — free",
                                     "color: #58a6ff; text-decoration: none; font-weight: 600;"),
                        "font-size: 12px;"));
    signup_row->addStretch();
    _layout->addLayout(signup_row);

    _layout->addSpacing(2);
    auto* sso_row = new QHBoxLayout;
    sso_row->addWidget(
        make_label("On a managed device with SSO?", "color: #666; font-size: 11px;"));
    auto* browser = new QLabel(QString("<a href=\"device\" style=\"color: #9aa4b2;"
                                       " text-decoration: underline;\">%1</a>")
                                   .arg("Sign in with browser instead"));
    browser->setTextFormat(Qt::RichText);
    browser->setStyleSheet("font-size: 11px;");
    browser->setCursor(Qt::PointingHandCursor);
    connect(browser, &QLabel::linkActivated, this, [this] { _start_device_flow(); });
    sso_row->addWidget(browser);
    sso_row->addStretch();
    _layout->addLayout(sso_row);

    _layout->addStretch();
    auto* footer = make_label("You can continue using Glimbrel without signing in — up to 100 "
                              "lifetime uploads on the anonymous tier.",
                              "color: #555; font-size: 11px;");
    footer->setWordWrap(true);
    _layout->addWidget(footer);

    if (cached_email.isEmpty())
        _form.email->setFocus();
    else
        _form.password->set_focus();
}

void AccountSection::_sign_in() {
    // _login_worker stays set until the success or failure slot clears it, so repeated clicks
    // start one login. The form pointers are null whenever another view is showing.
    if (_login_worker || !_form.email || !_form.password)
        return;
    // The email is trimmed, but the password is taken as typed, since spaces may be part of it.
    const QString email = _form.email->text().trimmed();
    const QString password = _form.password->text();
    if (email.isEmpty()) {
        _show_form_error("Enter your email address.");
        _form.email->setFocus();
        return;
    }
    if (password.isEmpty()) {
        _show_form_error("Enter your password.");
        _form.password->set_focus();
        return;
    }
    // The form stays disabled while the worker runs. _on_login_failed() enables it again; after a
    // success render() replaces the view.
    _set_form_enabled(false);
    _form.sign_in->setText("Signing in…");
    _form.error->hide();

    // If the settings cannot be read, the id stays empty and the login goes ahead without it.
    std::string install_id;
    try {
        install_id = settings::get_text(settings::load_settings(), settings::Key::install_id);
    } catch (const std::exception& e) {
        account_log()->warn("Cannot read the install id: {}", log::describe(e));
    }
    auto* worker = new PasswordLoginWorker(email.toStdString(), password.toStdString(), install_id,
                                           _form.keep_signed_in->isChecked());
    connect(worker, &PasswordLoginWorker::login_succeeded, this,
            &AccountSection::_on_login_succeeded);
    connect(worker, &PasswordLoginWorker::login_failed, this, &AccountSection::_on_login_failed);
    // Set before start(), so the guard at the top holds from the moment the worker runs.
    _login_worker = worker;
    worker->start();
}

void AccountSection::_set_form_enabled(bool enabled) {
    // The casts give the initializer list one element type. PasswordField is handled apart because
    // it is switched through its own set_enabled().
    for (QWidget* widget : {static_cast<QWidget*>(_form.email.data()),
                            static_cast<QWidget*>(_form.keep_signed_in.data()),
                            static_cast<QWidget*>(_form.sign_in.data())})
        if (widget)
            widget->setEnabled(enabled);
    if (_form.password)
        _form.password->set_enabled(enabled);
}

void AccountSection::_show_form_error(const QString& message) {
    if (!_form.error)
        return;
    _form.error->setText(message);
    _form.error->show();
}

// Stores nothing itself: render() learns of the new state from account::is_logged_in(). The signal
// comes last, so listeners find the new view already in place.
void AccountSection::_on_login_succeeded(const account::Record& account) {
    _login_worker = nullptr;
    account_log()->info("Login succeeded for {}", text_of(account, "email").toStdString());
    render();
    emit account_changed();
}

void AccountSection::_on_login_failed(const QString& message, const QString& code) {
    _login_worker = nullptr;
    account_log()->warn("Login failed ({}): {}", code.toStdString(), message.toStdString());
    // The view may have been replaced while the login ran, for instance by the pairing view, so
    // the form's widgets are checked before use here and in the helpers. Enabling comes before the
    // focus change below, as a disabled widget cannot take the focus.
    _set_form_enabled(true);
    if (_form.sign_in)
        _form.sign_in->setText("Sign in");
    _show_form_error(message);
    // Other failure codes leave the focus alone, since retyping the password would not help with
    // them.
    if (code == "invalid_credentials" && _form.password)
        _form.password->set_focus();
}

void AccountSection::_start_device_flow() {
    if (_device_worker)
        return;
    // Read now because the pairing view clears the form, and the checkbox with it, long before the
    // token arrives. Without a checkbox the answer is true; an unticked one gives false.
    _keep_device_sign_in = !_form.keep_signed_in || _form.keep_signed_in->isChecked();
    auto* worker = new DeviceFlowWorker;
    connect(worker, &DeviceFlowWorker::flow_started, this, &AccountSection::_on_flow_started);
    connect(worker, &DeviceFlowWorker::flow_completed, this, &AccountSection::_on_flow_completed);
    connect(worker, &DeviceFlowWorker::flow_failed, this, &AccountSection::_on_flow_failed);
    _device_worker = worker;
    worker->start();
}

void AccountSection::_on_flow_started(const account::Record& start) {
    // The pairing view goes up first, so the code is already on screen when the browser comes to
    // the front.
    _build_pairing_view(start);
    // The complete address, which carries the user code, is optional in the device flow; the plain
    // one then serves and the user types the code.
    QString link = text_of(start, "verification_uri_complete");
    if (link.isEmpty())
        link = text_of(start, "verification_uri");
    open_in_browser(link);
}

void AccountSection::_build_pairing_view(const account::Record& start) {
    _clear();
    add_heading(_layout, "Pair this device",
                "We opened your browser to " + service_host() + "/device");

    const Card card = make_card("#1a2232", {24, 24, 24, 24}, 8);
    QVBoxLayout* card_layout = card.layout;
    auto* prompt = make_label("ENTER THIS CODE IN YOUR BROWSER:",
                              "color: #888; font-size: 11px; letter-spacing: 0.14em;"
                              " font-family: 'Segoe UI';");
    prompt->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(prompt);
    QString code = text_of(start, "user_code");
    auto* code_label = make_label(code.isEmpty() ? "\?\?\?\?-\?\?\?\?" : code,
                                  "color: #58a6ff; font-family: Consolas, monospace;"
                                  " font-size: 32px; font-weight: bold; letter-spacing: 0.2em;");
    code_label->setObjectName("user_code");
    code_label->setAlignment(Qt::AlignCenter);
    card_layout->addWidget(code_label);
    auto* busy = new QProgressBar;
    // A range of 0 to 0 makes the bar an endless busy indicator, as there is no progress to
    // measure while waiting for approval.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(4);
    busy->setStyleSheet("QProgressBar { background: #333; border: none; }"
                        "QProgressBar::chunk { background: #58a6ff; }");
    card_layout->addWidget(busy);
    _layout->addWidget(card.frame);

    _layout->addSpacing(4);
    auto* row = new QHBoxLayout;
    auto* again = make_secondary_button("Open browser again");
    // Copied into the lambda, since `start` is a reference that need not outlive this call, while
    // the button may be clicked minutes later. With no complete address the service's own device
    // page is opened.
    const QString link = text_of(start, "verification_uri_complete");
    connect(again, &QPushButton::clicked, this, [link] {
        if (link.isEmpty())
            open_service_page("/device");
        else
            open_in_browser(link);
    });
    row->addWidget(again);
    auto* back = make_secondary_button("Back to password sign-in");
    connect(back, &QPushButton::clicked, this, &AccountSection::_cancel_device_flow);
    row->addWidget(back);
    row->addStretch();
    _layout->addLayout(row);
    _layout->addStretch();
}

void AccountSection::_on_flow_completed(const account::Record& token) {
    _device_worker = nullptr;
    // The type is checked before get(), which would throw. Without a string token nothing is
    // stored, and render() shows the view that fits the unchanged state.
    if (token.is_object() && token.contains("access_token") && token["access_token"].is_string()) {
        const std::string access = token["access_token"].get<std::string>();
        // Uses the choice saved by _start_device_flow(): the token is either stored or kept for
        // this run of the program.
        if (_keep_device_sign_in)
            account::save_token(access);
        else
            account::keep_token_for_this_run(access);
        // Stored before render(), which falls back on this record when its own refresh brings
        // none.
        if (token.contains("user") && token["user"].is_object())
            account::save_account(token["user"]);
    }
    render();
    emit account_changed();
}

void AccountSection::_on_flow_failed(const QString& message) {
    _device_worker = nullptr;
    // The box is no item of _layout, so render() can rebuild the view beneath it.
    open_box(this, QMessageBox::Warning, "Sign in failed", message);
    render();
}

void AccountSection::_cancel_device_flow() {
    // The cancellation the user asked for is no failure to report: the worker's last word
    // is dropped, and a new flow may start before the old one has noticed.
    if (DeviceFlowWorker* worker = _device_worker) {
        worker->cancel();
        disconnect(worker, nullptr, this, nullptr);
        // The result is ignored: a worker that has not stopped by then ends by itself, and the
        // user gets the form back.
        worker->wait(CANCEL_WAIT_MS);
    }
    // Cleared even if the old worker still runs, because _start_device_flow() refuses to start
    // while this is set.
    _device_worker = nullptr;
    render();
}

void AccountSection::_build_signed_in_view(const account::Record& account,
                                           const std::optional<account::Record>& usage) {
    QString name = text_of(account, "display_name");
    if (name.isEmpty())
        name = text_of(account, "username");
    add_heading(_layout, "Account", "Signed in as " + (name.isEmpty() ? QString("you") : name));
    _add_identity_card(account);
    if (usage)
        _layout->addWidget(make_usage_card(*usage));
    _add_self_host_card();

    _layout->addSpacing(4);
    auto* row = new QHBoxLayout;
    auto* dashboard = make_primary_button("Open my dashboard");
    connect(dashboard, &QPushButton::clicked, this, [] { open_service_page("/dashboard"); });
    row->addWidget(dashboard);
    row->addStretch();
    auto* refresh = make_secondary_button("Refresh");
    connect(refresh, &QPushButton::clicked, this, &AccountSection::render);
    row->addWidget(refresh);
    auto* sign_out = make_danger_button("Sign out");
    connect(sign_out, &QPushButton::clicked, this, &AccountSection::_confirm_sign_out);
    row->addWidget(sign_out);
    _layout->addLayout(row);
    _layout->addStretch();
}

void AccountSection::_add_identity_card(const account::Record& account) {
    const Card card = make_card("#242428", {20, 16, 20, 16}, 6);
    QVBoxLayout* layout = card.layout;
    auto* name_row = new QHBoxLayout;
    QString name = text_of(account, "display_name");
    if (name.isEmpty())
        name = text_of(account, "username");
    name_row->addWidget(make_label(
        name, "color: white; font-size: 16px; font-weight: 600; font-family: 'Segoe UI';"));
    // A missing tier, or one that is not a string, gets the "free" badge. soft_refresh() compares
    // the raw field instead, so going from no tier to "free" still counts as a change there.
    const QString tier = text_of(account, "tier");
    name_row->addWidget(make_plan_badge(tier.isEmpty() ? "free" : tier.toStdString()));
    name_row->addStretch();
    layout->addLayout(name_row);
    layout->addWidget(make_label(text_of(account, "email"), "color: #888; font-size: 12px;"));
    layout->addWidget(make_label(service_host() + "/user/" + text_of(account, "username"),
                                 "color: #58a6ff; font-family: Consolas; font-size: 11px;"));
    _layout->addWidget(card.frame);
}

void AccountSection::_add_self_host_card() {
    const Card card = make_card("#1f2518", {20, 16, 20, 16}, 8);
    QVBoxLayout* layout = card.layout;
    layout->addWidget(
        make_label("Glimbrel Vellary",
                   "color: white; font-size: 14px; font-weight: 600; font-family: 'Segoe UI';"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* download = make_primary_button("Download Dashboard Source");
    // Neither button depends on the account record, so the card takes no argument and looks the
    // same for each user.
    connect(download, &QPushButton::clicked, this, &AccountSection::_download_dashboard);
    row->addWidget(download);
    auto* wizard = make_secondary_button("Self-Host Setup Wizard");
    connect(wizard, &QPushButton::clicked, this, &AccountSection::_open_wizard);
    row->addWidget(wizard);
    row->addStretch();
    layout->addLayout(row);
    _layout->addWidget(card.frame);
}

void AccountSection::_download_dashboard() {
    const std::filesystem::path target = dashboard_package_path();
    auto* progress =
        new QMessageBox(QMessageBox::Information, "Downloading Dashboard",
                        "Downloading glimbrel-dashboard.zip...", QMessageBox::NoButton, this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    QApplication::processEvents();

    // The box belongs to this section: gone with it, it needs no closing.
    QPointer<QMessageBox> box(progress);
    const bool started = start_worker_for(
        this, "dashboard download",
        [target] { return download_dashboard(target, "Sign in required."); },
        [box, target](AccountSection& self, const std::optional<std::string>& error) {
            if (box)
                box->close();
            self._on_dashboard_downloaded(target, error);
        });
    if (!started) {
        progress->close();
        _on_dashboard_downloaded(target, "no worker thread could be started");
    }
}

void AccountSection::_on_dashboard_downloaded(const std::filesystem::path& target,
                                              const std::optional<std::string>& error) {
    // An empty optional means success; a value is the message to show.
    if (error) {
        open_box(this, QMessageBox::Warning, "Download failed", QString::fromStdString(*error));
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Information, "Dashboard downloaded",
                        "<b>glimbrel-dashboard.zip</b> saved to your Downloads folder.<br><br>"
                        "Unzip it and upload the contents to your website (for example, "
                        "<code>public_html/dashboard</code>).<br>"
                        "Then run the Self-Host Setup Wizard to connect Glimbrel to it.",
                        QMessageBox::NoButton, this);
    box->setTextFormat(Qt::RichText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton* show = box->addButton("Show in Explorer", QMessageBox::ActionRole);
    QAbstractButton* wizard = box->addButton("Run Setup Wizard", QMessageBox::ActionRole);
    box->addButton("Close", QMessageBox::RejectRole);
    const std::string folder = target.parent_path().string();
    // The buttons are told apart by pointer, and "Close" matches neither branch. `folder` is
    // captured by value, since `target` is a reference that may be gone by the time the user
    // answers.
    connect(box, &QMessageBox::buttonClicked, this,
            [this, show, wizard, folder](QAbstractButton* b) {
                if (b == show && !platform::open_folder(folder))
                    account_log()->warn("No file manager showed {}", folder);
                else if (b == wizard)
                    _open_wizard();
            });
    box->open();
}

void AccountSection::_open_wizard() {
    try {
        auto* wizard = new SelfHostWizard(this);
        // This lambda runs later, outside the try, which covers creating and showing the wizard. A
        // wizard left without success changes nothing here.
        connect(wizard, &SelfHostWizard::wizard_finished, this, [this](bool success) {
            if (success)
                render();
        });
        wizard->show();
        wizard->raise();
        wizard->activateWindow();
    } catch (const std::exception& e) {
        open_box(this, QMessageBox::Warning, "Wizard",
                 "Could not open the setup wizard:\n" + QString::fromStdString(e.what()));
    }
}

void AccountSection::_confirm_sign_out() {
    QMessageBox* box = open_box(this, QMessageBox::Question, "Sign out",
                                "Sign out of Glimbrel on this device? Your screenshots remain "
                                "safe in your library.",
                                QMessageBox::Yes | QMessageBox::No);
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer != QMessageBox::Yes)
            return;
        for (auto* button : findChildren<QPushButton*>())
            if (button->text() == "Sign out")
                button->setEnabled(false);
        const auto signed_out = [](AccountSection& self, bool) {
            self.render();
            emit self.account_changed();
        };
        if (!start_worker_for(
                this, "sign-out",
                [] {
                    account::logout();
                    return true;
                },
                signed_out))
            signed_out(*this, false);
    });
}

} // namespace glimbrel::settings_ui
