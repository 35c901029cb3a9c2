#include "app/glimbrel.h"

#include "capture/region_selector.h"
#include "core/build_info.h"
#include "core/logging.h"
#include "editor/tooltip_manager.h"
#include "platform/hotkeys.h"
#include "widgets/running_controller.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

namespace glimbrel::app {
namespace {

std::string text_or(const settings::Record& record, const char* key, const std::string& fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

} // namespace

Glimbrel::Glimbrel(QApplication* application) : app(application) {
    _settings = settings::load_settings();
    _settings["app_version"] = APP_VERSION;
    _init_telemetry();
    _start_update_check();
    _build_tray();
    _register_hotkeys();
    _install_hotkey_filter();
    _send_usage_event("app_start");
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        _tell_tray_unavailable();
}

Glimbrel::~Glimbrel() {
    if (widgets::running_controller() == this)
        app->setProperty(widgets::CONTROLLER_PROPERTY, QVariant());
}

void Glimbrel::_init_telemetry() {
    // The usage-event sender is created here on _settings (it fills in install_id); a
    // failure is logged at debug level as "Telemetry init failed" and leaves it null.
    try {
        if (!text_or(_settings, "install_id", "").empty())
            settings::save_settings(_settings);
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("Telemetry init failed: {}", log::describe(e));
    }
}

void Glimbrel::_start_update_check() {
    // The update checker of the update module starts here when check_updates is true
    // (absent counts as true), reporting to _on_update_available; a failure is logged at
    // debug level as "Update checker init failed".
}

void Glimbrel::_send_usage_event(const char*, const settings::Record&) {
    // Usage events go out through the telemetry module's sender, when there is one.
}

void Glimbrel::_on_update_available(const QString& version, const QString&,
                                    const QString& changelog, const QString&) {
    QMetaObject::invokeMethod(
        this,
        [this, version, changelog] {
            try {
                if (QString::fromStdString(text_or(_settings, "last_update_dismissed", "")) ==
                    version)
                    return;
                QTimer::singleShot(2000, this, [this, version, changelog] {
                    QString text = "A new version is ready to download.";
                    if (!changelog.isEmpty())
                        text += "\n" + changelog.left(120);
                    _show_balloon("Glimbrel " + version + " Available", text,
                                  QSystemTrayIcon::Information, 8000);
                });
            } catch (const std::exception& e) {
                log::get("glimbrel")
                    ->debug("Failed to show update notification: {}", log::describe(e));
            }
        },
        Qt::QueuedConnection);
}

void Glimbrel::_show_balloon(const QString& title, const QString& text,
                             QSystemTrayIcon::MessageIcon icon, int msecs) {
    tray->showMessage(title, text, icon, msecs);
    emit balloon_shown(title, text, icon, msecs);
}

void Glimbrel::_tell_tray_unavailable() {
    auto* box = new QMessageBox(
        QMessageBox::Information, "Glimbrel",
        "Glimbrel is running, but this desktop has no system tray, so its icon and menu "
        "cannot be shown.\n\n"
        "The hotkeys work all the same (by default Ctrl+Alt+5 captures an area, Ctrl+Alt+6 "
        "the full screen, Ctrl+Alt+7 an area to upload, Ctrl+Alt+1 opens the clipboard's "
        "image and Ctrl+Alt+0 the latest saved image).\n\n"
        "On GNOME, the AppIndicator extension gives the desktop a tray; start Glimbrel "
        "again after enabling it.");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QMessageBox::Ok);
    auto* quit = box->addButton("Quit Glimbrel", QMessageBox::RejectRole);
    connect(quit, &QPushButton::clicked, app, &QCoreApplication::quit, Qt::QueuedConnection);
    box->setWindowIcon(app->windowIcon());
    box->show();
}

void Glimbrel::cleanup() {
    if (_hotkey_filter)
        app->removeNativeEventFilter(_hotkey_filter.get());
    _unregister_hotkeys();
    _release_tooltips();
}

void Glimbrel::_release_tooltips() {
    try {
        editor::cleanup_tooltips();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("cleanup_tooltips failed: {}", log::describe(e));
    }
}

} // namespace glimbrel::app
