/*
 * Sets up a fixed-size checkable button whose hover and checked looks come from one style sheet,
 * with TipButton handling the tooltip.
 */
#include "editor/tool_button.h"

#include "editor/tool_icon.h"

namespace glimbrel::editor {

ToolButton::ToolButton(const QString& kind, const QString& label, const QString& shortcut,
                       const QString& description, QWidget* parent)
    : TipButton({}, parent), _kind(kind) {
    setCheckable(true);
    setFixedSize(36, 36);
    setIcon(_make_tool_icon(kind));
    setIconSize(QSize(22, 22));
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for instance in an open text entry.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet("QPushButton { background: transparent; border: none; border-radius: 4px; }"
                  "QPushButton:hover { background: #444; }"
                  "QPushButton:checked { background: #0078d4; }"
                  "QPushButton:checked:hover { background: #1a8ae6; }");
    set_custom_tooltip(label, shortcut, description);
}

} // namespace glimbrel::editor
