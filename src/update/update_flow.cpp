/*
 * Drives an update from the dialog's button to the start of the new release: check, offer,
 * download, launch. Network work runs on worker threads, which touch no widget; they post their
 * results to the GUI thread, where the flow's signals pass them to its handlers. The `_pending_`
 * fields carry the offered release from the check to the download, and `_downloading` and
 * `_cancel` describe the one download that may run. A successful launch ends with the program
 * quitting.
 */
#include "update/update_flow.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "update/install.h"
#include "update/installer_download.h"
#include "update/release.h"
#include "update/update_checker.h"
#include "update/version.h"
#include "widgets/elided_text.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>

namespace glimbrel::update {
namespace {

// Shorter than the 10 seconds the manifest request may wait, so the button can come back while a
// check still runs. A result that arrives later is still handled.
constexpr int CHECK_TIMEOUT_MS = 8000;
// How long the window stays in its downloaded state before the release is started.
constexpr int LAUNCH_DELAY_MS = 600;

auto dialog_log() {
    return log::get("glimbrel.settings_dialog");
}

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// Boxes open without blocking, so that the flow's queued results keep arriving.
// Paths and versions from a release may be of any length: the box shows them cut, its
// details and the log keep them whole, so a named file can still be found.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    // The log gets the text before it is shortened. Only warnings are logged; other boxes merely
    // inform.
    if (icon == QMessageBox::Warning)
        dialog_log()->warn("{}: {}", title.toStdString(), text.toStdString());
    const QString shown = widgets::elide_long_lines(text);
    auto* box = new QMessageBox(icon, title, shown, QMessageBox::Ok, parent);
    // Parts of the text can come from the server; as plain text they are not read as markup.
    box->setTextFormat(Qt::PlainText);
    if (shown != text)
        box->setDetailedText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Runs `deliver` on the GUI thread unless the flow is gone by then.
template <typename Deliver> void post(QPointer<UpdateFlow> flow, Deliver deliver) {
    // Queued on the application object, so the call is made in the GUI thread's event loop
    // whichever thread posts it. The pointer is tested there, and not on the worker, because the
    // flow could be destroyed between a test on the worker and the call.
    QMetaObject::invokeMethod(
        qApp,
        [flow, deliver] {
            if (flow)
                deliver(flow.data());
        },
        Qt::QueuedConnection);
}

} // namespace

// The dialog becomes the flow's parent and deletes it; results posted after that are dropped by
// post().
UpdateFlow::UpdateFlow(QWidget* dialog, QPushButton* check_button,
                       std::filesystem::path program_file)
    : QObject(dialog), _dialog(dialog), _check_button(check_button),
      _program_file(std::move(program_file)) {
    _check_timeout.setSingleShot(true);
    connect(&_check_timeout, &QTimer::timeout, this, &UpdateFlow::_reset_check_button);
    connect(this, &UpdateFlow::_update_result, this, &UpdateFlow::_on_update_result);
    connect(this, &UpdateFlow::_download_progress, this, &UpdateFlow::_on_download_progress);
    connect(this, &UpdateFlow::_download_done, this, &UpdateFlow::_on_download_done);
}

void UpdateFlow::check_for_updates() {
    if (_check_button) {
        _check_button->setEnabled(false);
        _check_button->setText("Checking...");
    }
    _check_timeout.start(CHECK_TIMEOUT_MS);
    // The worker only carries the guarded pointer along and leaves its use to post(), so closing
    // the dialog during a check does no harm to the running thread.
    const bool started = start_worker("update-check-now", [flow = QPointer<UpdateFlow>(this)] {
        const auto manifest = UpdateChecker(APP_VERSION).check_now();
        const Release release = manifest ? read_release(*manifest) : Release{};
        // `reached` keeps an unreachable server apart from a manifest that names no version, as
        // both give an empty release.
        post(flow, [reached = manifest.has_value(), release](UpdateFlow* self) {
            emit self->_update_result(reached, qtext(release.version), qtext(release.download_url),
                                      qtext(release.changelog), qtext(release.sha256));
        });
    });
    // No result will ever be posted in this case, so the button is given back here.
    if (!started) {
        _reset_check_button();
        show_box(_dialog, QMessageBox::Warning, "Error",
                 "Could not check for updates:\nno worker thread could be started");
    }
}

void UpdateFlow::_reset_check_button() {
    // The check's result, a failed start and the time-out itself all come through here. Stopping
    // the timer keeps it from firing later, during another check.
    _check_timeout.stop();
    if (!_check_button)
        return;
    _check_button->setEnabled(true);
    _check_button->setText("Check for Updates");
}

void UpdateFlow::_on_update_result(bool reached, const QString& version,
                                   const QString& download_url, const QString& changelog,
                                   const QString& sha256) {
    // An exception must not leave a slot and reach Qt's event loop, so it ends in the log.
    try {
        _reset_check_button();
        if (!reached) {
            show_box(_dialog, QMessageBox::Warning, "Update Check Failed",
                     "Could not reach the update server. Please try again later.");
        } else if (version.isEmpty() || !is_newer(version.toStdString(), APP_VERSION)) {
            show_box(_dialog, QMessageBox::Information, "Up to Date",
                     QString("Glimbrel v") + APP_VERSION +
                         " is the latest version.\n\nYou have the most recent build for " +
                         this_platform().name + ".");
        } else {
            // Kept for _install_now, which runs only when the user asks for the installation and
            // gets no arguments.
            _pending_version = version;
            _pending_url = download_url;
            _pending_sha256 = sha256;
            _show_update_window(changelog);
        }
    } catch (const std::exception& e) {
        dialog_log()->error("Failed to handle update result: {}", log::describe(e));
    }
}

void UpdateFlow::_show_update_window(const QString& changelog) {
    _window = new UpdateWindow(_pending_version, changelog, _dialog);
    _window->setAttribute(Qt::WA_DeleteOnClose);
    connect(_window, &UpdateWindow::install_requested, this, &UpdateFlow::_install_now);
    // Only raises the flag that the download watches. The tidying up happens in _on_download_done
    // when the transfer has stopped; without a running download there is no flag and nothing
    // happens.
    connect(_window, &UpdateWindow::cancel_requested, this, [this] {
        if (_cancel)
            *_cancel = true;
    });
    // A download that goes on from an earlier window keeps its one button pressed.
    if (_downloading)
        _window->show_downloading(_pending_version);
    _window->open();
}

void UpdateFlow::_install_now() {
    // One download at a time: a second request while one runs is ignored.
    if (_downloading)
        return;
    _downloading = true;
    if (_window)
        _window->show_downloading(_pending_version);
    DownloadRequest request;
    request.url = _pending_url.toStdString();
    request.expected_sha256 = _pending_sha256.toStdString();
    request.version = _pending_version.toStdString();
    // Each download gets a new flag, so an earlier cancellation cannot stop a retry. It is shared
    // with the worker because the download may outlive this flow.
    _cancel = std::make_shared<std::atomic<bool>>(false);
    request.cancel = _cancel;
    const QPointer<UpdateFlow> flow(this);
    // Called on the download's thread, so it copies the two numbers and posts them instead of
    // touching the window.
    request.progress = [flow](std::uint64_t downloaded, std::uint64_t total) {
        post(flow, [downloaded, total](UpdateFlow* self) {
            emit self->_download_progress(static_cast<qint64>(downloaded),
                                          static_cast<qint64>(total));
        });
    };
    // The worker holds its own copy of the request. If the flow goes away meanwhile, the download
    // runs to its end and its result is dropped.
    const bool started = start_worker("installer-download", [flow, request] {
        const DownloadOutcome outcome = download_installer(request);
        if (!outcome.ok())
            dialog_log()->error("Installer download failed: {}", outcome.error);
        post(flow, [outcome, version = qtext(request.version)](UpdateFlow* self) {
            emit self->_download_done(
                outcome.ok(), qtext(outcome.ok() ? outcome.installer.string() : outcome.error),
                version);
        });
    });
    // Takes the same way as a failed download, which clears `_downloading` and `_cancel`, so the
    // user can try again.
    if (!started)
        _on_download_done(false, "no worker thread could be started", _pending_version);
}

void UpdateFlow::_on_download_progress(qint64 downloaded, qint64 total) {
    if (_window)
        _window->show_progress(downloaded, total);
}

// `path_or_error` holds the installer's path when `ok` is true and the failure's text otherwise.
void UpdateFlow::_on_download_done(bool ok, const QString& path_or_error, const QString& version) {
    _downloading = false;
    // Read before the flag is let go on the next line, since the failure branch still needs the
    // answer.
    const bool cancelled = _cancel && *_cancel;
    _cancel.reset();
    if (!ok) {
        if (_window)
            _window->show_offered();
        // Once the user has cancelled, a failure of any other kind stays without a box too; the
        // worker has already logged it.
        if (cancelled)
            return; // the user's own choice needs no box
        show_box(_box_parent(), QMessageBox::Warning, "Download Failed",
                 "Could not download the update:\n" + path_or_error +
                     "\n\nYou can retry or download the installer manually from " +
                     qtext(api_base()));
        return;
    }
    _installer_path = path_or_error;
    if (_window)
        _window->show_downloaded(version);
    // With `this` as the timer's context, the launch does not happen if the flow is destroyed
    // during the delay.
    QTimer::singleShot(LAUNCH_DELAY_MS, this, &UpdateFlow::_launch_installer);
}

void UpdateFlow::_launch_installer() {
    const auto failure = install_and_relaunch(_installer_path.toStdString(), _program_file);
    // On a failure the program keeps running and the window stays as it is; nothing below this
    // branch is reached.
    if (failure) {
        dialog_log()->error("install_and_relaunch failed: {}", *failure);
        show_box(_box_parent(), QMessageBox::Warning, "Install Failed",
                 "Could not launch the installer:\n" + qtext(*failure) +
                     "\n\nThe downloaded installer is at:\n" + _installer_path);
        return;
    }
    if (_window)
        _window->accept();
    // Emitted before quit(), so that directly connected receivers run first. quit() only asks the
    // event loop to end and returns.
    emit installer_started(_installer_path);
    QCoreApplication::quit();
}

// The update window may be closed while its download goes on; a box then belongs to the dialog,
// and otherwise to the window the user is looking at.
QWidget* UpdateFlow::_box_parent() const {
    return _window ? static_cast<QWidget*>(_window) : _dialog;
}

} // namespace glimbrel::update
