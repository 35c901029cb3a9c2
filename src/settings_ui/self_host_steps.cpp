#include "settings_ui/self_host_steps.h"

#include "settings_ui/check_line.h"
#include "settings_ui/dashboard_connection.h"
#include "settings_ui/dashboard_download.h"
#include "settings_ui/self_host_look.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "platform/shell.h"
#include "widgets/control_marks.h"
#include "widgets/type_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glimbrel::settings_ui::self_host {
namespace {

// The key text the package's config.php ships with.
constexpr const char* PLACEHOLDER_KEY = "change-me-to-a-long-random-string";
constexpr int MIN_KEY_LENGTH = 8;

#ifdef Q_OS_WIN
constexpr const char* UNZIP_TEXT = "Right-click glimbrel-dashboard.zip → Extract All. You now have "
                                   "a folder called \"dashboard-package\".";
#else
constexpr const char* UNZIP_TEXT = "Open glimbrel-dashboard.zip in your file manager and extract "
                                   "it (or run unzip glimbrel-dashboard.zip in a terminal). You "
                                   "now have a folder called \"dashboard-package\".";
#endif

QLabel* wrapped(const QString& text, const QString& style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QPushButton* primary(const QString& text, int height) {
    auto* button = new QPushButton(text);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primary_button_style());
    return button;
}

// Returns the frame and hands its inner layout back through `layout`, which must not be null. The
// frame owns that layout; the caller fills it and adds the frame to the page.
QFrame* card(int side, int vertical, int spacing, QVBoxLayout** layout) {
    auto* frame = new QFrame;
    frame->setObjectName("step_card");
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the background and border around each label inside the card.
    frame->setStyleSheet(QString("QFrame#step_card { background: %1; border: 1px solid %2;"
                                 " border-radius: 8px; }")
                             .arg(COLOR_CARD, COLOR_CARD_EDGE));
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(side, vertical, side, vertical);
    (*layout)->setSpacing(spacing);
    return frame;
}

QString without_trailing_slashes(QString text) {
    while (text.endsWith('/'))
        text.chop(1);
    return text;
}

} // namespace

StepBase::StepBase(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    auto* heading = new QLabel(title);
    heading->setFont(widgets::window_heading_font());
    heading->setWordWrap(true);
    heading->setStyleSheet(QString("color: %1; background: transparent;").arg(COLOR_TEXT_HI));
    _layout->addWidget(heading);
    _layout->addSpacing(6);
    _layout->addWidget(wrapped(subtitle, label_style(COLOR_TEXT, "11pt")));
    _layout->addSpacing(20);
}

StepIntro::StepIntro(QWidget* parent)
    : StepBase("Self-host Glimbrel",
               "We'll walk through everything in five short steps. No coding, no server "
               "knowledge — if you can unzip a file and paste text, you're ready.",
               parent) {
    const QStringList lines = {"Download the dashboard source (dashboard.zip)",
                               "Upload the unzipped folder to your website hosting",
                               "Paste your site URL + secret key below",
                               "From then on, every screenshot goes to your server"};
    for (int i = 0; i < lines.size(); ++i) {
        // Spacing goes between the lines only, so the first one sits directly below the base's own
        // gap.
        if (i > 0)
            content()->addSpacing(10);
        content()->addWidget(new Check(lines[i]));
    }
    // The stretch takes up the spare height and keeps the content at the top of the page.
    content()->addStretch();
}

StepDownload::StepDownload(QWidget* parent)
    : StepBase("Step 1 — Download dashboard.zip",
               "Click the button below. We'll save the ZIP to your Downloads folder. It's a "
               "small file (about 40 KB) and contains the dashboard UI, a PHP upload endpoint, "
               "and a setup README.",
               parent) {
    _button = primary("Download dashboard.zip", 42);
    connect(_button, &QPushButton::clicked, this, &StepDownload::download_clicked);
    content()->addWidget(_button, 0, Qt::AlignLeft);
    content()->addSpacing(10);
    // Under the button, wrapped: an error or the saved path can be long.
    _status = new QLabel;
    _status->setTextFormat(Qt::PlainText);
    _status->setObjectName("download_status");
    _status->setWordWrap(true);
    content()->addWidget(_status);
    set_status({});
    content()->addSpacing(14);
    content()->addWidget(
        wrapped("If you've already downloaded it, you can skip this step — just click Next.",
                label_style(COLOR_TEXT_MUTE, "10pt")));
    content()->addStretch();
}

// Text and colour are set together on each call, so the red of a failed attempt doesn't stay on
// the next "Downloading…". Without a colour the muted one is used.
void StepDownload::set_status(const QString& text, const char* colour) {
    _status->setText(text);
    _status->setStyleSheet(label_style(colour ? colour : COLOR_TEXT_MUTE, "10pt"));
}

void StepDownload::set_button_enabled(bool enabled) {
    _button->setEnabled(enabled);
}

StepDeploy::StepDeploy(QWidget* parent)
    : StepBase("Step 2 — Upload it to your website",
               "Sign in to your web hosting (cPanel, Plesk, whatever your host gave you) and "
               "upload the unzipped folder. Then edit one line of config.php. Three small tasks.",
               parent) {
    const std::pair<QString, QString> cards[] = {
        {"1. Unzip the file", UNZIP_TEXT},
        {"2. Upload to public_html",
         "In your hosting control panel, open File Manager, enter public_html (or htdocs / www "
         "— whatever your host calls the root), and drop the dashboard-package folder inside. "
         "Rename it to \"dashboard\" if you want the nicer URL."},
        {"3. Set your secret key",
         QString("Open config.php in File Manager's editor. Replace \"%1\" with any long random "
                 "string — letters and numbers. Save. You'll paste the same string into "
                 "Glimbrel on the next step.")
             .arg(PLACEHOLDER_KEY)},
    };
    bool first = true;
    for (const auto& [title, body] : cards) {
        if (!first)
            content()->addSpacing(8);
        first = false;
        QVBoxLayout* layout = nullptr;
        QFrame* frame = card(16, 12, 4, &layout);
        auto* heading = new QLabel(title);
        heading->setStyleSheet(label_style(COLOR_TEXT_HI, "11pt", "font-weight: 600;"));
        layout->addWidget(heading);
        layout->addWidget(wrapped(body, label_style(COLOR_TEXT, "10pt")));
        content()->addWidget(frame);
    }
    auto* readme = new QPushButton("Open full step-by-step README (opens README.html) →");
    readme->setCursor(Qt::PointingHandCursor);
    readme->setStyleSheet(QString("QPushButton { background: transparent; color: %1; border: none;"
                                  " padding: 0; text-align: left; font-family: 'Segoe UI';"
                                  " font-size: 11px; } QPushButton:hover { color: %2; }")
                              .arg(COLOR_ACCENT, COLOR_ACCENT_HI));
    connect(readme, &QPushButton::clicked, this, [] {
        const auto guide = dashboard_readme_path();
        std::error_code error;
        const std::string url = std::filesystem::exists(guide, error)
                                    ? QUrl::fromLocalFile(QString::fromStdString(guide.string()))
                                          .toString()
                                          .toStdString()
                                    : api_base() + "/help/self-host-dashboard";
        if (!platform::open_url(url))
            log::get("glimbrel.selfhost")->warn("Nothing opened {}", url);
    });
    content()->addSpacing(8);
    content()->addWidget(readme);
    content()->addStretch();
}

StepConnect::StepConnect(QWidget* parent)
    : StepBase("Step 3 — Connect Glimbrel to your server",
               "Paste the URL where you put the dashboard folder, and the secret key you chose. "
               "We'll ping your server to make sure everything is working before saving.",
               parent) {
    const auto field = [this](const QString& label, const QString& placeholder) {
        auto* caption = new QLabel(label);
        caption->setStyleSheet(label_style(COLOR_TEXT_MUTE, "9pt", "font-weight: 600;"));
        content()->addWidget(caption);
        content()->addSpacing(4);
        auto* edit = new QLineEdit;
        caption->setBuddy(edit);
        edit->setPlaceholderText(placeholder);
        edit->setFixedHeight(40);
        edit->setStyleSheet(text_field_style());
        content()->addWidget(edit);
        content()->addSpacing(12);
        return edit;
    };
    _url = field("Dashboard URL", "https://example.com/dashboard");
    _url->setObjectName("dashboard_url");
    _key = field("Secret Key (from your config.php)",
                 "paste the random string from GLIMBREL_DASHBOARD_KEY");
    _key->setObjectName("dashboard_key");

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _button = primary("Test Connection", 38);
    connect(_button, &QPushButton::clicked, this, &StepConnect::_test);
    row->addWidget(_button);
    _result = wrapped({}, label_style(COLOR_TEXT_MUTE, "10pt"));
    _result->setObjectName("test_result");
    row->addWidget(_result, 1);
    content()->addLayout(row);
    content()->addStretch();
}

SelfHostConfig StepConnect::get_config() const {
    return {without_trailing_slashes(_url->text().trimmed()).toStdString(),
            _key->text().trimmed().toStdString()};
}

void StepConnect::_test() {
    const SelfHostConfig config = get_config();
    const QString url = QString::fromStdString(config.url);
    const auto refuse = [this](const QString& text) {
        _result->setText(text);
        _result->setStyleSheet(label_style(COLOR_ERROR, "10pt"));
    };
    if (url.isEmpty() || !(url.startsWith("http://") || url.startsWith("https://")))
        return refuse("Enter a full URL starting with https://");
    // Characters, not UTF-8 bytes: four CJK characters are no 8-character key.
    if (QString::fromStdString(config.api_key).toUcs4().size() < MIN_KEY_LENGTH)
        return refuse("Paste your secret key (must be at least 8 characters).");

    _button->setEnabled(false);
    _button->setText("Testing…");
    _result->setText("Pinging your dashboard…");
    _result->setStyleSheet(label_style(COLOR_TEXT_MUTE, "10pt"));
    const bool started = start_worker_for(
        this, "dashboard test", [config] { return check_dashboard(config.url, config.api_key); },
        [](StepConnect& self, const DashboardCheck& check) {
            self._on_result(check.ok, QString::fromStdString(check.error), check.body);
        });
    if (!started)
        _on_result(false, "Couldn't reach your server (no worker thread could be started)",
                   settings::Record::object());
}

// Restores the button on both outcomes, shows the result, then emits it. As an example,
// {"version": "1.2", "storage_mb": 3.5} reads "✓  Connected — dashboard v1.2 · 3.5 MB used".
void StepConnect::_on_result(bool ok, const QString& error, const settings::Record& body) {
    _button->setEnabled(true);
    _button->setText("Test Connection");
    if (ok) {
        QString text = "✓  Connected — dashboard v";
        // contains() is asked first because [] on a const object needs the key to be there. It is
        // also false for a body that isn't an object. A missing or non-text version shows as "?".
        text += body.contains("version") && body["version"].is_string()
                    ? QString::fromStdString(body["version"].get<std::string>())
                    : QString("?");
        // Optional in the answer: if absent or null, the storage part is left out.
        if (body.contains("storage_mb") && !body["storage_mb"].is_null()) {
            const auto& storage = body["storage_mb"];
            // Text is taken as it is, because dump() would put quotes around it; a number goes
            // through dump().
            text += " · " +
                    (storage.is_string() ? QString::fromStdString(storage.get<std::string>())
                                         : QString::fromStdString(storage.dump())) +
                    " MB used";
        }
        _result->setText(text);
        _result->setStyleSheet(label_style(COLOR_SUCCESS, "10pt"));
    } else {
        _result->setText("✗  " + error);
        _result->setStyleSheet(label_style(COLOR_ERROR, "10pt"));
    }
    // Emitted for failures too, so the listener learns that an earlier success no longer holds.
    emit tested(ok, error, body);
}

StepFinish::StepFinish(QWidget* parent)
    : StepBase("You're all set",
               "Glimbrel will now upload to your server when the self-host target is selected. "
               "You can switch back to Glimbrel Cloud at any time in Settings → Upload.",
               parent) {
    QVBoxLayout* layout = nullptr;
    QFrame* summary = card(18, 14, 6, &layout);
    _target = wrapped({}, QString("color: %1; font-family: Consolas; font-size: 10pt;"
                                  " background: transparent;")
                              .arg(COLOR_TEXT_HI));
    _target->setObjectName("summary_target");
    layout->addWidget(_target);
    _version = new QLabel;
    _version->setTextFormat(Qt::PlainText);
    _version->setObjectName("summary_version");
    _version->setStyleSheet(label_style(COLOR_TEXT, "10pt"));
    layout->addWidget(_version);
    content()->addWidget(summary);
    content()->addSpacing(16);
    _default = new QCheckBox("Use my self-hosted dashboard as the default upload target");
    _default->setChecked(true);
    _default->setCursor(Qt::PointingHandCursor);
    _default->setStyleSheet(QString("QCheckBox { color: %1; font-family: 'Segoe UI';"
                                    " font-size: 11px; spacing: 8px; background: transparent; }"
                                    "QCheckBox::indicator { width: 16px; height: 16px;"
                                    " border-radius: 3px; border: 1px solid %2; background: %3; }"
                                    "QCheckBox::indicator:checked { background: %4;"
                                    " border-color: %4; }")
                                .arg(COLOR_TEXT, COLOR_INPUT_EDGE, COLOR_INPUT_BG, COLOR_ACCENT) +
                            widgets::control_marks_style());
    content()->addWidget(_default);
    content()->addStretch();
}

// Expects an address without a trailing slash. The path repeats the one self_host_entry stores as
// the upload address, so a change there is needed here too.
void StepFinish::set_summary(const QString& url, const QString& version) {
    _target->setText("Upload target: " + url + "/api/upload.php");
    _version->setText("Dashboard version " + version);
}

bool StepFinish::use_as_default() const {
    return _default->isChecked();
}

} // namespace glimbrel::settings_ui::self_host
