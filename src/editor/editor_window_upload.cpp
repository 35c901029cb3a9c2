/*
 * Uploads the rendered image and reports how it went. _upload gathers everything the job needs on
 * the GUI thread, a worker encodes and sends it, and the result is queued back to the GUI thread,
 * where _upload_done is emitted with the values _on_upload_result takes. The call-to-action and
 * quota of the last upload travel in members instead, so they must be set before that signal. The
 * result handler then replaces the toasts, copies and records the link, and may suggest an
 * account.
 */
#include "editor/editor_window.h"

#include "core/build_info.h"
#include "core/settings.h"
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

namespace glimbrel::editor {
namespace {

// On unless the settings hold a real boolean false: a missing key counts as on, and so does the
// string "false".
bool flag_setting(const settings::Record& record, const char* key) {
    const auto it = record.find(key);
    return it == record.end() || !it->is_boolean() || it->get<bool>();
}

// account_cta_last_shown as whole seconds; 0 when absent, empty or not a number.
long long last_nudge(const settings::Record& record) {
    const auto it = record.find("account_cta_last_shown");
    if (it == record.end())
        return 0;
    // A fractional number is cut to whole seconds, but a string must be a whole number: "1700.5"
    // fails to parse and gives 0, which makes the nudge due again.
    if (it->is_number())
        return it->get<long long>();
    if (it->is_string()) {
        bool ok = false;
        const long long value = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        return ok ? value : 0;
    }
    return 0;
}

QString sign_up_page() {
    return QString::fromStdString(api_base()) + "/signup";
}

} // namespace

void EditorWindow::_upload() {
    const settings::Record record = settings::load_settings();
    // Without an active server the upload is dropped, not queued: the user sets one up in the
    // dialog and starts again.
    const std::optional<settings::Record> server = settings::get_active_server(record);
    if (!server) {
        _open_settings();
        return;
    }
    const auto type = server->find("type");
    _upload_backend_type = type != server->end() && type->is_string()
                               ? QString::fromStdString(type->get<std::string>())
                               : QString("http");
    if (flag_setting(record, "show_notifications"))
        _toasts.append(upload::show_uploading());

    // The image as the user sees it now; the PNG is encoded on the worker so a large
    // capture does not freeze the window.
    const QImage image = canvas->render_image();
    // A missing, non-string or empty id is passed on as no id at all.
    std::optional<std::string> install_id;
    if (const auto id = record.find("install_id");
        id != record.end() && id->is_string() && !id->get<std::string>().empty())
        install_id = id->get<std::string>();

    // The worker can outlive both this call and the window. It therefore gets copies of its data
    // and only a QPointer to the window, which it carries along without using it.
    QPointer<EditorWindow> window(this);
    const bool started = start_worker("upload", [window, image, server = *server, install_id] {
        upload::UploadResult result;
        const QByteArray png = encode_png(image);
        if (png.isEmpty())
            result = upload::upload_failed("The image could not be encoded");
        else
            result = upload::upload(server, png.toStdString(), "png", install_id);
        // Queued on qApp, not on the window, because the window may be gone by now. The QPointer
        // is tested on the GUI thread, where widgets are destroyed, so it cannot turn null between
        // the test and the emit.
        QMetaObject::invokeMethod(
            qApp,
            [window, result] {
                if (!window)
                    return;
                window->_last_upload_cta = result.cta;
                window->_last_upload_quota = result.quota;
                emit window->_upload_done(result.success, QString::fromStdString(result.url),
                                          QString::fromStdString(result.error), result.elapsed_ms);
            },
            Qt::QueuedConnection);
    });
    // No worker will report back, so the failure is emitted here. The members are reset first, or
    // the handler would judge this failure by the previous upload's quota.
    if (!started) {
        _last_upload_cta.reset();
        _last_upload_quota = nlohmann::json::object();
        emit _upload_done(false, {}, "Could not start the upload", 0);
    }
}

void EditorWindow::_on_upload_result(bool success, const QString& url, const QString& error,
                                     qint64 elapsed_ms) {
    // A closed window can still exist and receive the signal; it then shows nothing and saves
    // nothing.
    if (_closed)
        return;
    // A toast may already have been destroyed, hence the QPointer test. Each close has its own
    // guard, so one that fails does not keep the others open.
    for (const QPointer<upload::ToastNotification>& toast : _toasts)
        run_quietly([&] {
            if (toast)
                toast->close();
        });
    _toasts.clear();
    // The usage event "upload" (backend, success, elapsed time) joins here with the
    // controller's telemetry sender.

    const settings::Record record = settings::load_settings();
    const bool notify = flag_setting(record, "show_notifications");
    // The error toast appears even with show_notifications off; that flag governs only the
    // progress and success toasts and the sign-up nudge.
    if (!success) {
        _toasts.append(upload::show_upload_error(error));
        if (_last_upload_cta && !_last_upload_cta->empty())
            run_quietly([&] { _show_limit_nudge(*_last_upload_cta); });
        return;
    }
    // The copy is attempted only when the setting allows it, so the warning means a real failure
    // and not a disabled option.
    if (flag_setting(record, "auto_copy_url") &&
        !run_quietly([&] { QGuiApplication::clipboard()->setText(url); }))
        editor_log().warn("Failed to copy URL to clipboard");
    run_quietly([&] { upload::save_upload_entry(url.toStdString()); });
    if (notify)
        _toasts.append(upload::show_upload_success(url, elapsed_ms));
    _flash_title(QString::fromUtf8("↑ Uploaded! — ") + _ts, 2000);
    if (notify && _last_upload_cta && !_last_upload_cta->empty()) {
        try {
            _show_sign_up_nudge(*_last_upload_cta);
        } catch (const std::exception& e) {
            editor_log().debug("CTA notification failed: {}", log::describe(e));
        }
    }
}

// At most once in CTA_INTERVAL_S, counted from the time stored in the settings file, so
// every window and every later run of the program keeps to the same pace.
void EditorWindow::_show_sign_up_nudge(const std::string& cta) {
    // Loaded afresh because the whole record is written back below; an older copy would undo
    // settings changed since.
    settings::Record record = settings::load_settings();
    const long long now = QDateTime::currentSecsSinceEpoch();
    if (now - last_nudge(record) <= CTA_INTERVAL_S)
        return;
    // Stored before the notification is shown, so the interval starts even if showing it throws. A
    // failed save is ignored and the nudge still appears.
    record["account_cta_last_shown"] = now;
    run_quietly([&] { settings::save_settings(record); });
    if (cta == "signup_required")
        upload::show_cta_notification("You've used all 100 free anonymous uploads",
                                      "Sign up free for 500 uploads/month", sign_up_page());
    else if (cta == "signup_recommended")
        upload::show_cta_notification("Running low on free uploads",
                                      "Sign up for 500 uploads/month + library", sign_up_page());
}

// Unlike the sign-up nudge this one has no interval: it can appear after every failed upload whose
// quota reports a numeric `remaining` of exactly 0.
void EditorWindow::_show_limit_nudge(const std::string& cta) {
    const auto remaining = _last_upload_quota.find("remaining");
    if (remaining == _last_upload_quota.end() || !remaining->is_number() ||
        remaining->get<double>() != 0)
        return;
    if (cta == "signup_required" || cta == "signup_recommended")
        upload::show_cta_notification("Free upload limit reached",
                                      "Create a free account to keep uploading", sign_up_page());
}

} // namespace glimbrel::editor
