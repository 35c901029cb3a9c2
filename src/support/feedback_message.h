// The e-mail the feedback dialog prepares: its subject, its body and the mailto address
// that hands both to the user's mail program.
#pragma once

#include <QString>
#include <QStringList>

namespace glimbrel::support {

enum class FeedbackMode { feedback, bug };

// The categories of a mode, in the order they are offered.
QStringList feedback_categories(FeedbackMode mode);

struct FeedbackMessage {
    FeedbackMode mode = FeedbackMode::feedback;
    QString category;
    QString description;     // trimmed
    QString email;           // trimmed; no reply-to line when empty
    QString screenshot_path; // no screenshot lines when empty
};

QString feedback_subject(const FeedbackMessage& message);
QString feedback_body(const FeedbackMessage& message);

// "mailto:" + the address + "?subject=" + subject + "&body=" + body, both as UTF-8 with
// every byte but letters, digits and _ . - ~ / written as %XX.
QString mailto_address(const QString& recipient, const QString& subject, const QString& body);

} // namespace glimbrel::support
