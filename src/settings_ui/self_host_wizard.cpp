/*
 * Runs a modal dialog whose five pages sit in one stacked widget, and the index of the shown page
 * is its navigation state. Every page change goes through _go_to, which brings the dots and
 * buttons along. The connection page reports each test by signal; the wizard keeps the last
 * result, which opens the way to the final page and supplies its version text. The download runs
 * on a worker and ends in _on_downloaded. The wizard writes the configuration only from the final
 * page, through _save.
 */
#include "settings_ui/self_host_wizard.h"

#include "settings_ui/dashboard_download.h"
#include "settings_ui/progress_dots.h"
#include "settings_ui/saving.h"
#include "settings_ui/self_host_config.h"
#include "settings_ui/self_host_look.h"
#include "settings_ui/self_host_steps.h"

#include "core/logging.h"
#include "core/worker_thread.h"
#include "platform/shell.h"
#include "widgets/app_icon.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {
namespace {

using namespace self_host;

constexpr int STEP_COUNT = 5;
// These indexes follow the order of the addWidget calls in the constructor: 0 intro, 1 download, 2
// deploy, 3 connect, 4 finish. Adding or moving a page means changing them and STEP_COUNT
// together.
constexpr int CONNECT_STEP = 3;
constexpr int FINISH_STEP = 4;

auto selfhost_log() {
    return log::get("glimbrel.selfhost");
}

QPushButton* nav_button(const QString& text, const QString& style) {
    auto* button = new QPushButton(text);
    button->setFixedHeight(38);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

SelfHostWizard::SelfHostWizard(QWidget* parent) : QDialog(parent) {
    // The dialog frees itself once closed, so it must be created with new, and a plain pointer
    // kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle("Self-Host Setup Wizard — Glimbrel Vellary");
    try {
        setWindowIcon(widgets::get_app_icon());
    } catch (const std::exception& e) {
        selfhost_log()->debug("No window icon: {}", log::describe(e));
    }
    setFixedSize(640, 620);
    setObjectName("self_host_wizard");
    // The object name in the selector limits the background to the dialog; a bare rule would
    // cascade into its child widgets.
    setStyleSheet(QString("QDialog#self_host_wizard { background: %1; }").arg(COLOR_BG));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 24);
    layout->setSpacing(0);
    _dots = new ProgressDots(STEP_COUNT);
    layout->addWidget(_dots, 0, Qt::AlignLeft);
    layout->addSpacing(22);

    _stack = new QStackedWidget;
    _download_step = new StepDownload;
    _connect_step = new StepConnect;
    _finish_step = new StepFinish;
    _stack->addWidget(new StepIntro);
    _stack->addWidget(_download_step);
    _stack->addWidget(new StepDeploy);
    _stack->addWidget(_connect_step);
    _stack->addWidget(_finish_step);
    layout->addWidget(_stack, 1);
    layout->addSpacing(18);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    _back_button = nav_button("Back", secondary_button_style());
    row->addWidget(_back_button);
    row->addStretch();
    auto* close = nav_button("Close", secondary_button_style());
    row->addWidget(close);
    _next_button = nav_button("Next", primary_button_style());
    row->addWidget(_next_button);
    layout->addLayout(row);

    connect(_back_button, &QPushButton::clicked, this, &SelfHostWizard::_back);
    connect(_next_button, &QPushButton::clicked, this, &SelfHostWizard::_next);
    connect(close, &QPushButton::clicked, this, &SelfHostWizard::_close);
    connect(_download_step, &StepDownload::download_clicked, this, &SelfHostWizard::_download);
    connect(
        _connect_step, &StepConnect::tested, this,
        [this](bool ok, const QString&, const settings::Record& body) { _on_tested(ok, body); });
    // Needs the stack, the dots and both buttons to exist, so it runs after they are built.
    _go_to(0);
    _center();
}

int SelfHostWizard::current_step() const {
    return _stack->currentIndex();
}

void SelfHostWizard::_go_to(int step) {
    _stack->setCurrentIndex(step);
    _dots->set_current(step);
    _back_button->setVisible(step > 0);
    // The doubled ampersand is Qt's escape for a visible one; a single "&" would turn the next
    // character into a keyboard shortcut.
    _next_button->setText(step == 0             ? "Get started"
                          : step == FINISH_STEP ? "Finish && Save"
                                                : "Next");
}

void SelfHostWizard::_back() {
    if (current_step() > 0)
        _go_to(current_step() - 1);
}

void SelfHostWizard::_next() {
    const int step = current_step();
    // Going forward from the connection page needs the latest test to have passed; a later failed
    // test closes the way again. Going back is always allowed.
    if (step == CONNECT_STEP && !_test_passed) {
        auto* box = new QMessageBox(QMessageBox::Information, "Test connection first",
                                    "Click 'Test Connection' and wait for a success message "
                                    "before continuing.",
                                    QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (step == FINISH_STEP) {
        _save();
        return;
    }
    if (step == CONNECT_STEP) {
        // The type is checked before the conversion, which would throw on another type. A body of
        // {"version": "1.4"} shows 1.4, while {"version": 2} or a missing key shows "?".
        const bool has_version =
            _test_body.contains("version") && _test_body["version"].is_string();
        _finish_step->set_summary(
            QString::fromStdString(_connect_step->get_config().url),
            has_version ? QString::fromStdString(_test_body["version"].get<std::string>()) : "?");
    }
    _go_to(step + 1);
}

void SelfHostWizard::_close() {
    emit wizard_finished(false);
    close();
}

// The connection page still holds its inputs, so the configuration is read from there again. If
// saving throws, the dialog stays open on the last page without emitting wizard_finished, and the
// user can try again.
void SelfHostWizard::_save() {
    try {
        save_self_host(_connect_step->get_config(), _finish_step->use_as_default());
    } catch (const std::exception& e) {
        selfhost_log()->error("Failed to save self-host config: {}", log::describe(e));
        auto* box = new QMessageBox(QMessageBox::Warning, "Save failed",
                                    "Could not save the self-host configuration:\n" +
                                        QString::fromStdString(e.what()),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    warn_unstored_secrets(this);
    emit wizard_finished(true);
    accept();
}

// The button stays disabled until _on_downloaded runs, which keeps a second click from starting a
// parallel download.
void SelfHostWizard::_download() {
    _download_step->set_button_enabled(false);
    _download_step->set_status("Downloading…");
    const std::filesystem::path target = dashboard_package_path();
    // Both lambdas copy the path, because they can run after this function has returned and its
    // local is gone.
    const bool started = start_worker_for(
        this, "dashboard download",
        [target] { return download_dashboard(target, "Sign in first (Settings → Account)."); },
        [target](SelfHostWizard& self, const std::optional<std::string>& error) {
            self._on_downloaded(target, error);
        });
    // Without a worker nothing would report back, so the handler is called directly; otherwise the
    // button would stay disabled under "Downloading…".
    if (!started)
        _on_downloaded(target, "no worker thread could be started");
}

void SelfHostWizard::_on_downloaded(const std::filesystem::path& target,
                                    const std::optional<std::string>& error) {
    _download_step->set_button_enabled(true);
    if (error) {
        _download_step->set_status("✗  " + QString::fromStdString(*error), COLOR_ERROR);
        return;
    }
    _download_step->set_status("✓  Saved to " + QString::fromStdString(target.string()),
                               COLOR_SUCCESS);
    // The package is already saved at this point, so a folder that does not open is only logged.
    if (!platform::open_folder(target.parent_path().string()))
        selfhost_log()->info("No file manager showed {}", target.parent_path().string());
}

// A body that is not an object, such as null or an array, becomes an empty object, so _next can
// look up "version" without checking again.
void SelfHostWizard::_on_tested(bool ok, const settings::Record& body) {
    _test_passed = ok;
    _test_body = body.is_object() ? body : settings::Record::object();
}

void SelfHostWizard::_center() {
    QRect area;
    if (QWidget* parent = parentWidget())
        area = parent->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a parent nor a screen the area stays null and the dialog is not moved.
    // Subtracting the dialog's own centre gives its top-left corner: on a 1920 by 1080 area at the
    // origin, (959, 539) minus (319, 309) is (640, 230).
    if (!area.isNull())
        move(area.center() - rect().center());
}

} // namespace glimbrel::settings_ui
