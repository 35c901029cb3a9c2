/*
 * Works as a two-state button: a click starts capturing, and a usable combination, Escape or loss
 * of focus ends it. start_capture() and stop_capture() form a pair, since the first grabs the
 * keyboard and suspends the global hotkeys and the second undoes both.
 */
#include "hotkeys/hotkey_capture.h"

#include "hotkeys/hotkey_string.h"
#include "hotkeys/hotkey_suspension.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace glimbrel::hotkeys {
namespace {

constexpr const char* IDLE_STYLE =
    "QPushButton { background: #2a2a2a; color: #ddd; border: 1px solid #444;"
    " border-radius: 4px; padding: 4px 12px; font-family: 'Consolas'; font-size: 12px; }"
    "QPushButton:hover { border: 1px solid #0078d4; background: #333; }";
constexpr const char* CAPTURING_STYLE =
    "QPushButton { background: #0078d4; color: white; border: 2px solid #4aa3e0;"
    " border-radius: 4px; padding: 4px 12px; font-family: 'Consolas'; font-size: 12px; }";

} // namespace

HotkeyCapture::HotkeyCapture(const QString& current_hotkey, QWidget* parent)
    : QPushButton(parent), hotkey_(current_hotkey) {
    setFixedHeight(32);
    setMinimumWidth(160);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!capturing_)
            start_capture();
    });
    show_look();
}

void HotkeyCapture::set_hotkey(const QString& text) {
    hotkey_ = text;
    show_look();
}

void HotkeyCapture::start_capture() {
    // Set before the grab and the focus change, so that events they cause already meet the
    // capturing state.
    capturing_ = true;
    show_look();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    // A combination that is already a global hotkey must reach this button.
    suspend_global_hotkeys();
}

// An empty `recorded` means cancelled: the old hotkey stays and no signal is sent. The flag is
// cleared before the emit, so a slot that takes the focus away does not end the capture twice.
// Slots run while the global hotkeys are still suspended.
void HotkeyCapture::stop_capture(const QString& recorded) {
    releaseKeyboard();
    capturing_ = false;
    if (!recorded.isEmpty()) {
        hotkey_ = recorded;
        emit hotkey_changed(recorded);
    }
    show_look();
    resume_global_hotkeys();
}

void HotkeyCapture::keyPressEvent(QKeyEvent* event) {
    if (!capturing_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Accepted so that keys pressed during capture, Escape included, do not travel on to the
    // parent, where Escape would close a dialog.
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        stop_capture({});
        return;
    }
    const QString recorded = key_event_to_hotkey_string(*event);
    // An empty string means the event gave no usable combination; capturing goes on and waits for
    // the next key.
    if (!recorded.isEmpty())
        stop_capture(recorded);
}

// Without this, leaving the button would keep the keyboard grabbed and the global hotkeys
// suspended.
void HotkeyCapture::focusOutEvent(QFocusEvent* event) {
    if (capturing_)
        stop_capture({});
    QPushButton::focusOutEvent(event);
}

void HotkeyCapture::show_look() {
    if (capturing_) {
        setText(QStringLiteral("Press a key combo..."));
        setStyleSheet(QLatin1String(CAPTURING_STYLE));
    } else {
        setText(hotkey_.isEmpty() ? QStringLiteral("(none)") : hotkey_);
        setStyleSheet(QLatin1String(IDLE_STYLE));
    }
}

} // namespace glimbrel::hotkeys
