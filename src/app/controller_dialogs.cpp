/*
 * Opens the windows and web pages behind the tray's Settings and Help entries, leaving the work to
 * the module that owns each. The settings, shortcuts, feedback and bug report openers hand over a
 * QPointer member, which turns null by itself once its widget is destroyed, so a deleted window
 * leaves no dangling pointer. The settings dialog is built and connected in one function, which
 * callers outside this class use too.
 */
#include "app/controller_dialogs.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "onboarding/shortcuts_dialog.h"
#include "onboarding/tutorial_window.h"
#include "platform/shell.h"
#include "settings_ui/settings_dialog.h"
#include "support/support_windows.h"
#include "update/update_flow.h"
#include "upload/latest_uploads_window.h"
#include "widgets/single_instance.h"

#include "glimbrel/build_config.h"

#include <QMessageBox>
#include <QUrl>

namespace glimbrel::app {

ControllerDialogs::ControllerDialogs(QObject* parent) : QObject(parent) {}

void ControllerDialogs::open_help_page(const QString& path) {
    // Nothing is put between the two parts, so callers pass paths with their own leading slash,
    // such as "/help/settings-overview".
    const std::string url = api_base() + path.toStdString();
    if (!platform::open_url(url))
        log::get("glimbrel")->warn("No web browser opened {}", url);
}

void ControllerDialogs::show_about() {
    const QString base = QString::fromStdString(api_base());
    // One arg() call fills all four places in a single pass, so a "%1" inside a value is not taken
    // for a placeholder. The values are escaped because the box renders the text as HTML.
    const QString text = QString("<h3>Glimbrel v%1</h3>"
                                 "<p>Screenshot capture and annotation tool.</p>"
                                 "<p>%2</p>"
                                 "<p><a href=\"%3\">%4</a></p>")
                             .arg(APP_VERSION, QString(build::NOTICE).toHtmlEscaped(),
                                  base.toHtmlEscaped(), QUrl(base).host().toHtmlEscaped());
    QMessageBox::about(nullptr, "About Glimbrel", text);
}

void ControllerDialogs::open_settings() {
    widgets::show_single_instance(_settings_dlg, [this] {
        return make_settings_dialog(nullptr, settings_ui::SettingsDialog::PREFERENCES);
    });
}

QWidget* ControllerDialogs::make_settings_dialog(QWidget* parent, int initial_page) {
    auto* dialog = new settings_ui::SettingsDialog(parent, initial_page);
    QObject::connect(dialog, &settings_ui::SettingsDialog::check_for_updates_requested, dialog,
                     [dialog](QPushButton* button) {
                         // A flow that is still a child of the dialog is used again; `button`
                         // matters only when a new one is made.
                         auto* flow = dialog->findChild<update::UpdateFlow*>();
                         if (!flow)
                             flow = new update::UpdateFlow(dialog, button);
                         flow->check_for_updates();
                     });
    QObject::connect(dialog, &settings_ui::SettingsDialog::replay_tutorial_requested, dialog,
                     [dialog] { onboarding::watch_tutorial(dialog); });
    return dialog;
}

void ControllerDialogs::show_latest_uploads() {
    upload::LatestUploadsWindow::show_window();
}

void ControllerDialogs::open_shortcuts() {
    onboarding::show_shortcuts(_shortcuts_dlg);
}

void ControllerDialogs::show_tutorial() {
    onboarding::watch_tutorial(nullptr);
}

void ControllerDialogs::open_bug_report() {
    support::open_bug_report(_bug_report_dlg);
}

void ControllerDialogs::open_feedback() {
    support::open_feedback(_feedback_dlg);
}

} // namespace glimbrel::app
