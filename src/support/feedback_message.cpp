/*
 * Turns the dialog's collected fields into plain text and then into one mailto address. The
 * subject and body are built separately as readable text, and percent-encoding happens only in the
 * last step, so neither may be encoded beforehand. Version, system and runtime details are added
 * to the body here and need no input from the dialog.
 */
#include "support/feedback_message.h"

#include "core/build_info.h"
#include "core/url_encoding.h"
#include "support/system_sections.h"

namespace glimbrel::support {
namespace {

QString mode_label(FeedbackMode mode) {
    return mode == FeedbackMode::bug ? "Bug Report" : "Feedback";
}

// Encodes the UTF-8 bytes and leaves "/" as it is. A "&" in the user's text becomes %26 and so
// cannot end the body field early.
QString encoded(const QString& text) {
    return QString::fromStdString(core::percent_encode(text.toStdString(), "/"));
}

} // namespace

QStringList feedback_categories(FeedbackMode mode) {
    if (mode == FeedbackMode::bug)
        return {"Capture not working", "Upload failed", "Editor issue", "Hotkey not responding",
                "Other"};
    return {"Feature request", "UI/UX improvement", "General feedback"};
}

// A bug report in "Upload failed" gives "[Glimbrel Bug Report] Upload failed".
QString feedback_subject(const FeedbackMessage& message) {
    return "[Glimbrel " + mode_label(message.mode) + "] " + message.category;
}

QString feedback_body(const FeedbackMessage& message) {
    QStringList lines = {"Type: " + mode_label(message.mode),
                         "Category: " + message.category,
                         "",
                         "Description:",
                         message.description,
                         "",
                         "--- System Info ---",
                         QString("Glimbrel Version: ") + APP_VERSION,
                         "OS: " + QString::fromStdString(platform_text()),
                         "C++: " + QString::fromStdString(runtime_text())};
    if (!message.email.isEmpty())
        lines << "Reply-to: " + message.email;
    // A mailto link carries text only, so the body names the file and asks the user to attach it.
    if (!message.screenshot_path.isEmpty())
        lines << ""
              << "--- Screenshot ---"
              << "A screenshot was selected but cannot be attached via email link."
              << "File: " + message.screenshot_path
              << "Please attach it manually to this email before sending.";
    return lines.join('\n');
}

// The recipient goes in unencoded. The subject "[Glimbrel Feedback] General feedback" becomes
// "%5BGlimbrel%20Feedback%5D%20General%20feedback".
QString mailto_address(const QString& recipient, const QString& subject, const QString& body) {
    return "mailto:" + recipient + "?subject=" + encoded(subject) + "&body=" + encoded(body);
}

} // namespace glimbrel::support
