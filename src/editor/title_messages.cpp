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

constexpr std::array<Row, 4> MESSAGES = {{
    {TitleMessage::text_copied, "✓ Text copied! — ", 1500},
    {TitleMessage::copied, "✓ Copied! — ", 1500},
    {TitleMessage::copy_failed, "✗ Copy failed — ", 2000},
    {TitleMessage::uploaded, "↑ Uploaded! — ", 2000},
}};

} // namespace

TitleMessages::TitleMessages(QWidget& window, QString stamp)
    : _window(window), _stamp(std::move(stamp)) {}

void TitleMessages::show(TitleMessage message) {
    const Row& row = *std::find_if(MESSAGES.begin(), MESSAGES.end(),
                                   [message](const Row& r) { return r.message == message; });
    const QString before = _window.windowTitle();
    _window.setWindowTitle(QString::fromUtf8(row.text) + _stamp);
    QWidget* window = &_window;
    QTimer::singleShot(row.duration_ms, window, [window, before] {
        if (window->isVisible())
            window->setWindowTitle(before);
    });
}

} // namespace glimbrel::editor
