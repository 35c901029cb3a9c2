#include "upload/notification_presets.h"

#include "core/logging.h"

namespace glimbrel::upload {

namespace {

QPointer<ToastNotification> show(const QString& title, const QString& message,
                                 const QString& icon_type, int duration_ms) {
    auto* toast = new ToastNotification(title, message, icon_type, duration_ms);
    toast->show_animated();
    return toast;
}

} // namespace

QString shorten_link(const QString& url) {
    if (url.size() < 50)
        return url;
    return url.left(20) + "..." + url.right(25);
}

QPointer<ToastNotification> show_upload_success(const QString& url, qint64 elapsed_ms) {
    QString title = "Uploaded";
    if (elapsed_ms != 0)
        title += QString(" (%1ms)").arg(elapsed_ms);
    return show(title, "Link copied: " + shorten_link(url), "success", 4000);
}

QPointer<ToastNotification> show_upload_error(const QString& error) {
    // Longer texts put their gist on the first line; the rest goes to the log.
    const QString shown = error.section('\n', 0, 0).left(80);
    if (shown != error)
        log::get("glimbrel.editor")->warn("Upload failed: {}", error.toStdString());
    return show("Upload Failed", shown, "error", 4000);
}

QPointer<ToastNotification> show_uploading() {
    return show("Uploading...", "Sending screenshot to server", "uploading", 15000);
}

QPointer<ToastNotification> show_confirmation(const QString& title, const QString& message,
                                              bool done) {
    return show(title, message, done ? "success" : "error", 2000);
}

QPointer<ToastNotification> show_cta_notification(const QString& title, const QString& subtitle,
                                                  const QString& url) {
    try {
        auto* toast = new ToastNotification(title, subtitle, "info", 8000);
        toast->set_click_url(url);
        toast->show_animated();
        return toast;
    } catch (const std::exception& e) {
        log::get("glimbrel.editor")->debug("CTA toast failed: {}", log::describe(e));
        return nullptr;
    }
}

} // namespace glimbrel::upload
