// The update flow of the settings dialog's About page: "Check for Updates" asks the web
// service, offers a newer release in an UpdateWindow, downloads and verifies it, starts it
// and quits the program. The dialog creates one flow and calls `check_for_updates` from its
// button; the flow lives and dies with the dialog, and work still running when the dialog
// is gone is abandoned.
#pragma once

#include "update/update_window.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <memory>

namespace glimbrel::update {

class UpdateFlow : public QObject {
    Q_OBJECT

  public:
    // `dialog` is the parent of the flow, its boxes and the update window; `check_button` is
    // the About page's "Check for Updates". `program_file` is what a Linux release replaces
    // (default: this program's own file).
    UpdateFlow(QWidget* dialog, QPushButton* check_button, std::filesystem::path program_file = {});

    // What "Check for Updates" does.
    void check_for_updates();

    // The open update window, or null.
    UpdateWindow* window() const { return _window; }

  signals:
    // From the worker threads, queued to the GUI thread. `reached` is false when the
    // manifest could not be fetched; a manifest without this build's release gives an empty
    // version.
    void _update_result(bool reached, const QString& version, const QString& download_url,
                        const QString& changelog, const QString& sha256);
    void _download_progress(qint64 downloaded, qint64 total);
    void _download_done(bool ok, const QString& path_or_error, const QString& version);
    // The release has started; the application is told to quit right after.
    void installer_started(const QString& path);

  private:
    void _reset_check_button();
    void _on_update_result(bool reached, const QString& version, const QString& download_url,
                           const QString& changelog, const QString& sha256);
    void _show_update_window(const QString& changelog);
    void _install_now();
    void _on_download_progress(qint64 downloaded, qint64 total);
    void _on_download_done(bool ok, const QString& path_or_error, const QString& version);
    void _launch_installer();
    // The update window while it is open, else the dialog.
    QWidget* _box_parent() const;

    QWidget* _dialog;
    QPointer<QPushButton> _check_button;
    QTimer _check_timeout;
    QPointer<UpdateWindow> _window;
    QString _pending_version;
    QString _pending_url;
    QString _pending_sha256;
    QString _installer_path;
    bool _downloading = false;
    // The running download's stop flag, shared with its worker.
    std::shared_ptr<std::atomic<bool>> _cancel;
    std::filesystem::path _program_file;
};

} // namespace glimbrel::update
