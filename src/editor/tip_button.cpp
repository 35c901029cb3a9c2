/*
 * Passes the button's label, shortcut and description to the tooltip manager when the pointer
 * enters, and cancels when it leaves or the button is hidden.
 */
#include "editor/tip_button.h"

#include "editor/tooltip_manager.h"

namespace glimbrel::editor {

TipButton::TipButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void TipButton::set_custom_tooltip(const QString& label, const QString& shortcut,
                                   const QString& description) {
    _tt_label = label;
    _tt_shortcut = shortcut;
    _tt_description = description;
    setToolTip({});
    // A button with only an icon has no text for screen readers, so the label serves as its name.
    setAccessibleName(label);
    setAccessibleDescription(description);
}

void TipButton::enterEvent(QEnterEvent* event) {
    // Without a label nothing is scheduled, but the base class must still see the event.
    if (!_tt_label.isEmpty())
        _get_tooltip_mgr()->schedule(this, _tt_label, _tt_shortcut, _tt_description);
    QPushButton::enterEvent(event);
}

void TipButton::leaveEvent(QEvent* event) {
    _get_tooltip_mgr()->cancel();
    QPushButton::leaveEvent(event);
}

void TipButton::hideEvent(QHideEvent* event) {
    if (!_tt_label.isEmpty())
        _get_tooltip_mgr()->cancel();
    QPushButton::hideEvent(event);
}

} // namespace glimbrel::editor
