/*
 * Takes an image from the editor to the active server and tells the user how it went. start()
 * copies what the worker needs, the worker encodes and sends, and the result is queued back to the
 * GUI thread, where _upload_ended() runs before finished() is emitted. report() is a separate step
 * for whoever receives that signal. The running count and the toast pointers are touched on the
 * GUI thread, not by the worker, so they need no lock.
 */
#include "editor/upload_flow.h"

#include "core/build_info.h"
#include "core/settings_keys.h"
#include "core/worker_thread.h"
#include "editor/guard.h"
#include "editor/image_encoder.h"
#include "upload/notification_presets.h"
#include "upload/upload_backends.h"
#include "upload/upload_history.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>

namespace glimbrel::editor {
namespace {

// account_cta_last_shown as whole seconds; 0 when absent, empty or not a number. Read more
// loosely than its key's check: a number or numeric text written by hand still counts.
long long last_nudge(const settings::Record& record) {
    // A stored number is converted to whole seconds, and the text "1700000000" counts as that
    // number. Text such as "12.5" fails the integer parse and gives 0, which makes the next nudge
    // due.
    const auto it = record.find(settings::name(settings::Key::account_cta_last_shown));
    if (it == record.end())
        return 0;
    if (it->is_number())
        return it->get<long long>();
    if (it->is_string()) {
        bool ok = false;
        const long long value = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        return ok ? value : 0;
    }
    return 0;
}

// Longer than any upload may take (every transfer has its own overall deadline), so the
// toast goes with the result.
constexpr int STILL_UPLOADING_MS = 24 * 60 * 60 * 1000;

QString sign_up_page() {
    return QString::fromStdString(api_base()) + "/signup";
}

} // namespace

UploadFlow::UploadFlow(QObject* parent) : QObject(parent) {}

UploadFlow::~UploadFlow() {
    // The QPointer is null if the toast has already gone. A worker still running is not stopped;
    // its result is dropped when it finds the flow gone.
    if (_still_uploading)
        run_quietly([&] { _still_uploading->close(); });
}

bool UploadFlow::start(const QImage& image, const settings::Record& record) {
    const std::optional<settings::Record> server = settings::get_active_server(record);
    // Returns before anything changes: no toast, no count, and backend_type() keeps its previous
    // value.
    if (!server)
        return false;
    // A missing type or one that is not a string counts as "http".
    const auto type = server->find("type");
    _backend_type = type != server->end() && type->is_string()
                        ? QString::fromStdString(type->get<std::string>())
                        : QString("http");
    if (settings::get_bool(record, settings::Key::show_notifications))
        _show_uploading();

    // An empty id is passed on as no id at all, not as an empty string.
    std::optional<std::string> install_id;
    if (std::string id = settings::get_text(record, settings::Key::install_id); !id.empty())
        install_id = std::move(id);

    // The PNG is encoded on the worker so a large capture does not freeze the window.
    QPointer<UploadFlow> flow(this);
    // Counted before the worker starts, so each _upload_ended() has an increment to undo,
    // including the one for a failed start.
    ++_running;
    // Captures copies and a QPointer, never a bare `this`, because the window may close while the
    // upload runs.
    const bool started = start_worker("upload", [flow, image, server = *server, install_id] {
        upload::UploadResult result;
        const QByteArray png = encode_png(image);
        if (png.isEmpty())
            result = upload::upload_failed("The image could not be encoded");
        else
            result = upload::upload(server, png.toStdString(), "png", install_id);
        // Queued on the application object, so the lambda runs on the GUI thread even if the flow
        // has been destroyed. The pointer is tested there, in the thread that deletes the flow, so
        // it cannot vanish between test and use.
        QMetaObject::invokeMethod(
            qApp,
            [flow, result] {
                if (flow) {
                    flow->_upload_ended();
                    emit flow->finished(result);
                }
            },
            Qt::QueuedConnection);
    });
    if (!started) {
        // Here finished() is emitted directly, before start() returns, and start() still returns
        // true. Callers must be ready for the signal during the call.
        _upload_ended();
        emit finished(upload::upload_failed("Could not start the upload"));
    }
    return true;
}

void UploadFlow::_show_uploading() {
    const QPointer<upload::ToastNotification> toast = upload::show_uploading();
    if (!toast)
        return;
    _toasts.append(toast);
    // If the toast disappears while an upload is running, the longer-lived one takes over. The
    // check on _still_uploading keeps parallel uploads from stacking several of them, and `this`
    // as context drops the connection with the flow.
    connect(toast, &QObject::destroyed, this, [this] {
        if (_running > 0 && !_still_uploading)
            _show_still_uploading();
    });
}

void UploadFlow::_show_still_uploading() {
    run_logged(editor_log(), "Could not show the upload toast", [&] {
        auto* toast =
            new upload::ToastNotification("Still uploading...", "Waiting for the server to answer",
                                          "uploading", STILL_UPLOADING_MS);
        toast->show_animated();
        _still_uploading = toast;
    });
}

// With two uploads running, the first end takes the count from 2 to 1 and the waiting toast stays;
// the second reaches 0 and closes it. The count never goes below 0.
void UploadFlow::_upload_ended() {
    _running = std::max(0, _running - 1);
    if (_running == 0 && _still_uploading)
        run_quietly([&] { _still_uploading->close(); });
}

void UploadFlow::report(const upload::UploadResult& result) {
    // Each close is guarded on its own, so one failure does not leave the remaining toasts open. A
    // toast that has already closed itself is a null pointer here.
    for (const QPointer<upload::ToastNotification>& toast : _toasts)
        run_quietly([&] {
            if (toast)
                toast->close();
        });
    _toasts.clear();
    // The usage event "upload" (backend, success, elapsed time) joins here with the
    // controller's telemetry sender.

    settings::Record record = settings::load_settings();
    const bool notify = settings::get_bool(record, settings::Key::show_notifications);
    const bool nudge = result.cta && !result.cta->empty();
    // A failure is shown without asking `notify`, and it leaves the clipboard and the history
    // untouched.
    if (!result.success) {
        _toasts.append(upload::show_upload_error(QString::fromStdString(result.error)));
        if (nudge)
            run_quietly([&] { _show_limit_nudge(result); });
        return;
    }
    const QString url = QString::fromStdString(result.url);
    if (settings::get_bool(record, settings::Key::auto_copy_url) &&
        !run_quietly([&] { QGuiApplication::clipboard()->setText(url); }))
        editor_log().warn("Failed to copy URL to clipboard");
    // The history entry does not depend on the copy having worked or on notifications being on.
    run_quietly([&] { upload::save_upload_entry(result.url); });
    if (notify)
        _toasts.append(upload::show_upload_success(url, result.elapsed_ms));
    if (notify && nudge) {
        try {
            _show_sign_up_nudge(*result.cta, record);
        } catch (const std::exception& e) {
            editor_log().debug("CTA notification failed: {}", log::describe(e));
        }
    }
}

// At most once in CTA_INTERVAL_S, counted from the time stored in the settings file, so
// every window and every later run of the program keeps to the same pace.
void UploadFlow::_show_sign_up_nudge(const std::string& cta, settings::Record& record) {
    const long long now = QDateTime::currentSecsSinceEpoch();
    // With a last time of 1,000,000 and an interval of 21,600 seconds, 1,021,600 is still too
    // early and 1,021,601 passes. An absent time reads as 0 and passes.
    if (now - last_nudge(record) <= CTA_INTERVAL_S)
        return;
    settings::set(record, settings::Key::account_cta_last_shown, now);
    // Failing to save does not hold back the message below.
    run_quietly([&] { settings::save_settings(record); });
    if (cta == "signup_required")
        upload::show_cta_notification("You've used all 100 free anonymous uploads",
                                      "Sign up free for 500 uploads/month", sign_up_page());
    else if (cta == "signup_recommended")
        upload::show_cta_notification("Running low on free uploads",
                                      "Sign up for 500 uploads/month + library", sign_up_page());
}

// Relies on report() having checked that result.cta holds a value. Only a numeric "remaining"
// equal to zero counts, as 0 or 0.0; a missing or textual one shows nothing. The CTA_INTERVAL_S
// pace does not apply here.
void UploadFlow::_show_limit_nudge(const upload::UploadResult& result) {
    const auto remaining = result.quota.find("remaining");
    if (remaining == result.quota.end() || !remaining->is_number() || remaining->get<double>() != 0)
        return;
    if (*result.cta == "signup_required" || *result.cta == "signup_recommended")
        upload::show_cta_notification("Free upload limit reached",
                                      "Create a free account to keep uploading", sign_up_page());
}

} // namespace glimbrel::editor
