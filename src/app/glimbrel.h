// The controller: one object for the life of the process. It puts together the tray icon
// and its menu (tray_menu.h), the global hotkeys (hotkey_registrar.h), the capture session
// (capture/capture_session.h), the open editor windows (editor_launcher.h) and the dialogs
// of the tray (controller_dialogs.h), and forwards its named operations to them. There is
// no main window.
#pragma once

#include "app/controller_dialogs.h"
#include "app/editor_launcher.h"
#include "app/first_window.h"
#include "app/hotkey_registrar.h"
#include "app/pin_launcher.h"
#include "app/tray_menu.h"
#include "capture/capture_session.h"
#include "core/settings.h"
#include "editor/picture_scan.h"
#include "support/telemetry.h"
#include "update/startup_update_check.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace glimbrel::onboarding {
class WelcomeSplash;
}

namespace glimbrel::app {

class Glimbrel : public QObject {
    Q_OBJECT

    // First, because `editors` below refers into it.
    EditorLauncher _editor_launcher;

  public:
    explicit Glimbrel(QApplication* app);
    ~Glimbrel() override;

    // Starts a capture of `mode`, after a countdown of `delay_s` seconds.
    void capture(capture::CaptureMode mode, int delay_s = 0);

    // Global hotkeys. The hotkey recorder suspends and restores them.
    Q_INVOKABLE void _register_hotkeys();
    Q_INVOKABLE void _unregister_hotkeys();
    Q_INVOKABLE void reregister_hotkeys();
    // Turned on or off after start (the splash's link, Preferences): holds for this session.
    Q_INVOKABLE void set_usage_statistics(bool on);
    // Where the desktop assigns the global hotkeys: the combination it gave each hotkey, by
    // settings key (empty: none); otherwise an empty map.
    Q_INVOKABLE QVariantMap desktop_assigned_hotkeys();

    // Opening images, also reached from the hotkeys; "Open image..." and "Upload..." after
    // their file dialogs.
    // Those a command reaches give back why nothing opened, or nothing.
    QString open_from_clipboard();
    void open_latest_image();
    QString open_image_path(const QString& path);
    QString upload_image_path(const QString& path);
    // Opens a new editor window on a full-resolution image with fresh settings.
    void _open_editor(const QImage& image);

    // A later plain start found this copy running: a balloon says where it is and which
    // hotkey captures; from the launcher entry, the settings dialog opens instead.
    void remind_running();
    void open_settings();

    // The quit hook, on the application's about-to-quit signal.
    void cleanup();

    // The first-run splash as it opens: balloons of the start-up update check wait until it
    // is gone, and then the tray says where the program went.
    void watch_splash(onboarding::WelcomeSplash* splash);

    QApplication* app;
    // The open editor windows; each leaves the list when it is destroyed.
    QList<QPointer<QWidget>>& editors = _editor_launcher.editors;
    QSystemTrayIcon* tray = nullptr;

  signals:
    // Every tray balloon, as it is shown.
    void balloon_shown(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                       int msecs);
    // A capture's picture, as it goes to a new editor.
    void capture_completed(const QImage& image);

  private:
    void _on_hotkey(int id);

    std::vector<MenuEntry> _menu_entries();
    void _hand_over(const QImage& image, const capture::CaptureRequest& request,
                    const QString& window_title);
    void _init_telemetry();
    void _start_update_check();
    // Held until the first window has been shown.
    void _send_usage_event(const char* name, const settings::Record& properties = {});
    void _after_splash();
    void _tell_tray_unavailable();
    void _warn_from_any_thread(const QString& title, const QString& text);
    // Says why a capture gave no picture: a tray balloon, or a message box without a tray.
    void _tell_capture_failed(const QString& reason);
    void _release_tooltips();

    // The record loaded at start-up.
    settings::Record _settings;
    FirstWindowWatch _first_window;
    std::vector<std::pair<const char*, settings::Record>> _held_events;
    QPointer<QWidget> _splash;
    // The update balloon's title and text while the splash is open.
    std::optional<std::pair<QString, QString>> _held_update;
    // The usage-event sender on _settings; null when it could not be made.
    std::unique_ptr<support::Telemetry> telemetry;
    // The start-up update check; present only while it runs.
    std::unique_ptr<update::StartupUpdateCheck> _updater;
    capture::CaptureSession _capture;
    // Reads the pictures of "Capture text".
    editor::PictureScan* _text_scan = new editor::PictureScan(this);
    HotkeyRegistrar _hotkeys;
    ControllerDialogs _dialogs;
    PinLauncher _pins{_editor_launcher};
    TrayMenu* _tray_menu = nullptr;
    // The combinations registered, by hotkey id.
    QHash<int, QString> _hotkeys_in_force;
};

} // namespace glimbrel::app
