/*
 * Puts a message and the stamp in the window title and starts a timer that restores the plain
 * title.
 */
#include "editor/title_messages.h"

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
};

// show() uses the row it finds without a check, so each TitleMessage needs one here.
constexpr std::array<Row, 5> MESSAGES = {{
    {TitleMessage::text_copied, "✓ Text copied! — ", 1500},
    {TitleMessage::copied, "✓ Copied! — ", 1500},
    {TitleMessage::copy_failed, "✗ Copy failed — ", 2000},
    {TitleMessage::uploaded, "↑ Uploaded! — ", 2000},
    {TitleMessage::saved, "✓ Saved %1 — ", 1500},
}};

} // namespace

TitleMessages::TitleMessages(QWidget& window, QString stamp)
    : _window(window), _stamp(std::move(stamp)) {}

void TitleMessages::show(TitleMessage message, const QString& subject) {
    const Row& row = *std::find_if(MESSAGES.begin(), MESSAGES.end(),
                                   [message](const Row& r) { return r.message == message; });
    QString text = QString::fromUtf8(row.text);
    // The stamp is added after this, so a percent sign in it is left alone.
    if (text.contains(u"%1"))
        text = text.arg(subject);
    _window.setWindowTitle(text + _stamp);
    // If a 1500 ms message is followed by another after 1000 ms, the first timer finds the count
    // changed and does nothing.
    const unsigned shown = ++_shown;
    QTimer::singleShot(row.duration_ms, &_window, [this, shown] {
        if (shown == _shown && _window.isVisible())
            _window.setWindowTitle("Glimbrel " + _stamp);
    });
}

} // namespace glimbrel::editor
