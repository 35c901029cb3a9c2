// The controller: one object for the life of the process. It owns the tray icon and its
// menu, the global hotkeys, the capture procedure, the open editor windows and the single
// instances of the non-modal dialogs. There is no main window.
#pragma once

#include "core/settings.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace glimbrel::capture {
class RegionSelector;
}
namespace glimbrel::platform {
class GlobalHotkeys;
}

namespace glimbrel::app {

class Glimbrel : public QObject {
    Q_OBJECT

  public:
    explicit Glimbrel(QApplication* app);
    ~Glimbrel() override;

    // Capture modes (the capture module, glimbrel_capture.cpp).
    void capture_region();
    void capture_fullscreen();
    void capture_upload_region();

    // Global hotkeys (glimbrel_hotkeys.cpp). The hotkey recorder suspends and restores them.
    Q_INVOKABLE void _register_hotkeys();
    Q_INVOKABLE void _unregister_hotkeys();
    Q_INVOKABLE void reregister_hotkeys();

    // Tray menu entries, also reached from the hotkeys.
    void open_image();
    void open_from_clipboard();
    void open_latest_image();
    void upload_image();
    // The part of "Open image..." and "Upload..." after the file dialog.
    void open_image_path(const QString& path);
    void upload_image_path(const QString& path);
    // Opens a new editor window on a full-resolution image; the capture modes, the open-image
    // entries and the editors themselves end here.
    void _open_editor(const QImage& image);
    void show_about();
    // `path` on the service base URL, in the default web browser.
    void open_help_page(const QString& path);

    // The update checker's report; may be called from its worker thread.
    void _on_update_available(const QString& version, const QString& download_url,
                              const QString& changelog, const QString& digest);

    // The quit hook, on the application's about-to-quit signal.
    void cleanup();

    QApplication* app;
    // The open editor windows; each leaves the list when it is destroyed.
    QList<QPointer<QWidget>> editors;
    QSystemTrayIcon* tray = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // Every tray balloon, as it is shown.
    void balloon_shown(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                       int msecs);
    // A capture's picture, as it goes to a new editor.
    void capture_completed(const QImage& image);

  private:
    void _capture_previous_area();
    void _on_hotkey(int id);
    void _install_hotkey_filter();
    platform::GlobalHotkeys& _global_hotkeys();

    // The capture procedure: on_complete gets the screenshot on the GUI thread.
    void _perform_capture(std::function<void(const QImage&)> on_complete, int delay_ms = 50);
    // Logs and says yes while a capture is in progress.
    bool _refuse_capture() const;
    void _run_capture_mode(bool auto_upload, std::function<void(const QImage&)> on_complete);
    void _show_region_selector(const QImage& image);
    void _on_region_selected(const QImage& image);
    void _on_cancel();
    void _hand_over(const QImage& image);

    void _init_telemetry();
    void _start_update_check();
    void _send_usage_event(const char* name, const settings::Record& properties = {});
    void _build_tray();
    QMenu* _build_help_menu();
    void _on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void _tell_tray_unavailable();
    void _show_balloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                       int msecs);
    void _warn_unloadable(const QString& path);

    void _open_settings();
    void _show_latest_uploads();
    void _open_shortcuts();
    void _show_tutorial();
    void _open_bug_report();
    void _open_feedback();
    void _release_tooltips();

    // The region selector; kept when closed, for the next capture.
    std::unique_ptr<capture::RegionSelector> _selector;
    // The next editor that _open_editor opens starts an upload by itself.
    bool _auto_upload = false;
    // The last region selection, in full-resolution screenshot pixels.
    std::optional<QRect> _last_region;
    // Here the telemetry module adds `telemetry`, the usage-event sender (null when it
    // could not be made).

    // The record loaded at start-up; read later only for last_update_dismissed.
    settings::Record _settings;

    // Here the update module adds `_updater`, the checker of the start-up check.

    std::unique_ptr<QMenu> _tray_menu;
    // Since a click on the icon popped the menu up; invalid while the menu is closed.
    QElapsedTimer _menu_popped;
    std::unique_ptr<platform::GlobalHotkeys> _hotkeys;
    std::unique_ptr<QAbstractNativeEventFilter> _hotkey_filter;
    bool _capture_in_progress = false;
    QPointer<QWidget> _settings_dlg;
    QPointer<QWidget> _shortcuts_dlg;
    QPointer<QWidget> _feedback_dlg;
    QPointer<QWidget> _bug_report_dlg;
};

} // namespace glimbrel::app
