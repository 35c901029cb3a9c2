/*
 * Turns the events of an upload into toasts with fixed titles, icons and display times. Most
 * presets go through show, which creates the toast and starts it at once; the suggestion toast is
 * built by hand so its click address is set first. Failure texts come from explain_failure, both
 * for the short toast and for the box its click opens.
 */
#include "upload/notification_presets.h"

#include "core/logging.h"
#include "upload/failure_text.h"

#include <QMessageBox>

namespace glimbrel::upload {

namespace {

// What two lines of a toast's message hold.
constexpr qsizetype TOAST_TEXT_MAX = 100;

QPointer<ToastNotification> show(const QString& title, const QString& message,
                                 const QString& icon_type, int duration_ms) {
    auto* toast = new ToastNotification(title, message, icon_type, duration_ms);
    toast->show_animated();
    return toast;
}

} // namespace

// The shortened form is 48 characters long: a link of 49 stays whole, one of 50 loses its middle.
QString shorten_link(const QString& url) {
    if (url.size() < 50)
        return url;
    return url.left(20) + "..." + url.right(25);
}

QPointer<ToastNotification> show_upload_success(const QString& url, qint64 elapsed_ms) {
    QString title = "Uploaded";
    // Zero, the default, means no time is known and leaves the title bare.
    if (elapsed_ms != 0)
        title += QString(" (%1ms)").arg(elapsed_ms);
    return show(title, "Link copied: " + shorten_link(url), "success", 4000);
}

QPointer<ToastNotification> show_upload_error(const QString& error) {
    const FailureText text = explain_failure(error.toStdString());
    log::get("glimbrel.editor")->warn("Upload failed: {}", text.detail);
    // The first sentence fits the toast; the rest waits behind a click.
    const QString summary = QString::fromStdString(text.summary);
    // Cuts after the period: "Server refused. Try again." has stop 14 and shows "Server refused.".
    // A period without a space after it, as in a host name, does not end the sentence.
    const qsizetype stop = summary.indexOf(". ");
    QString shown = stop < 0 ? summary : summary.left(stop + 1);
    // 97 characters and the three dots make exactly 100.
    if (shown.size() > TOAST_TEXT_MAX)
        shown = shown.left(TOAST_TEXT_MAX - 3) + "...";
    auto toast = show("Upload Failed", shown, "error", 4000);
    // Keeps the raw error, not the shortened text, because show_failure_box explains it again in
    // full.
    toast->set_click_action(
        [error] { show_failure_box(nullptr, "Upload Failed", "The upload failed.", error); });
    return toast;
}

void show_failure_box(QWidget* parent, const QString& title, const QString& lead,
                      const QString& error) {
    const FailureText text = explain_failure(error.toStdString());
    QMessageBox box(QMessageBox::Warning, title, lead + "\n" + QString::fromStdString(text.summary),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(QString::fromStdString(text.detail));
    // Blocks in a modal loop until the box is closed.
    box.exec();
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
    // A standard exception here is only logged and gives null, so a failed suggestion does not
    // reach the caller.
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
