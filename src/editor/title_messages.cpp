/*
 * Shows a message in the window title and, where its table row has one, a toast, then puts the
 * plain title back after the row's time. Text, duration and toast come from one constant row per
 * message, so wording and timing change in the table alone. A running count, shared by the pending
 * timers, decides which of them may still touch the title.
 */
#include "editor/title_messages.h"

#include "upload/notification_presets.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>

namespace glimbrel::editor {
namespace {

struct Row {
    TitleMessage message;
    const char* text; // UTF-8, followed by the stamp
    int duration_ms;
    // The confirming toast, or none (an upload has toasts of its own).
    const char* toast_title;
    const char* toast_text;
    bool done;
};

// Every TitleMessage needs a row here: show() uses the search result without testing for the end
// of the table.
constexpr std::array<Row, 6> MESSAGES = {{
    {TitleMessage::text_copied, "✓ Text copied! — ", 1500, "Text copied",
     "The annotation's text is on the clipboard.", true},
    {TitleMessage::copied, "✓ Copied! — ", 1500, "Copied", "The screenshot is on the clipboard.",
     true},
    {TitleMessage::copy_failed, "✗ Copy failed — ", 2000, "Copy failed",
     "The clipboard did not take the screenshot. Try again, or save it instead.", false},
    {TitleMessage::uploaded, "↑ Uploaded! — ", 2000, nullptr, nullptr, true},
    {TitleMessage::saved, "✓ Saved %1 — ", 1500, "Saved", "%1", true},
    // Its toast names the folder and opens it (tell_saved_at_once).
    {TitleMessage::saved_at_once, "✓ Saved %1 — ", 1500, nullptr, nullptr, true},
}};

} // namespace

TitleMessages::TitleMessages(QWidget& window, QString stamp)
    : _window(window), _stamp(std::move(stamp)) {}

void TitleMessages::show(TitleMessage message, const QString& subject) {
    const Row& row = *std::find_if(MESSAGES.begin(), MESSAGES.end(),
                                   [message](const Row& r) { return r.message == message; });
    // Only a text with a "%1" takes the subject, because QString::arg warns when there is no
    // marker to replace.
    const auto filled = [&](const char* text) {
        const QString line = QString::fromUtf8(text);
        return line.contains(u"%1") ? line.arg(subject) : line;
    };
    _window.setWindowTitle(filled(row.text) + _stamp);
    if (row.toast_title)
        upload::show_confirmation(QString::fromUtf8(row.toast_title), filled(row.toast_text),
                                  row.done);
    // With "copied" at 0 ms and "saved" at 1000 ms, the timer firing at 1500 holds 1 while the
    // count is 2 and does nothing; the one at 2500 restores the title. The window is the timer's
    // context, so its destruction cancels the callback.
    const unsigned shown = ++_shown;
    QTimer::singleShot(row.duration_ms, &_window, [this, shown] {
        if (shown == _shown && _window.isVisible())
            _window.setWindowTitle("Glimbrel " + _stamp);
    });
}

} // namespace glimbrel::editor
