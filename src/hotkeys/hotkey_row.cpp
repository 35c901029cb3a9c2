/*
 * Builds a settings row in which a label sits beside a capture button, and passes the button's
 * changes on as the row's own signal. The row stores no combination itself: `hotkey()` asks the
 * button each time, so the two cannot differ.
 */
#include "hotkeys/hotkey_row.h"

#include "hotkeys/hotkey_capture.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

namespace glimbrel::hotkeys {

HotkeyRow::HotkeyRow(const QString& action_name, const QString& label,
                     const QString& current_hotkey, QWidget* parent)
    : QWidget(parent), action_name_(action_name), button_(new HotkeyCapture(current_hotkey, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new QLabel(label, this);
    text->setFixedWidth(140);
    text->setFont(QFont(QStringLiteral("Segoe UI"), 11));
    text->setStyleSheet(QStringLiteral("color: #ccc; background: transparent;"));
    layout->addWidget(text);
    layout->addWidget(button_, 1);
    // The button reports only the text; the row adds its action name, so one slot can serve
    // several rows.
    connect(button_, &HotkeyCapture::hotkey_changed, this,
            [this](const QString& hotkey) { emit hotkey_changed(action_name_, hotkey); });
}

QString HotkeyRow::hotkey() const {
    return button_->hotkey();
}

} // namespace glimbrel::hotkeys
