/*
 * Builds the wizard's style sheets by filling palette colours into fixed templates. Each function
 * returns a fresh string and keeps no state, so a widget has to be given the string again when its
 * colour changes.
 */
#include "settings_ui/self_host_look.h"

namespace glimbrel::settings_ui::self_host {

// The disabled rule stands last so that it wins over the hover rule where both match.
QString primary_button_style() {
    return QString("QPushButton { background: %1; color: #141414; border: none; border-radius: 6px;"
                   " padding: 0 22px; font-family: 'Segoe UI'; font-size: 12px; font-weight: 700; }"
                   "QPushButton:hover { background: %2; }"
                   "QPushButton:disabled { background: #3B3C41; color: #7A7C85; }")
        .arg(COLOR_ACCENT, COLOR_ACCENT_HI);
}

// The text colour, %1, is used twice: it is also the border's colour under the pointer.
QString secondary_button_style() {
    return QString("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                   " border-radius: 6px; padding: 0 18px; font-family: 'Segoe UI';"
                   " font-size: 12px; font-weight: 500; }"
                   "QPushButton:hover { color: %3; border-color: %1; }")
        .arg(COLOR_TEXT, COLOR_INPUT_EDGE, COLOR_TEXT_HI);
}

QString text_field_style() {
    return QString(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 0 14px; font-family: 'Segoe UI'; font-size: 11pt; }"
               "QLineEdit:focus { border: 1px solid %4; }")
        .arg(COLOR_INPUT_BG, COLOR_TEXT_HI, COLOR_INPUT_EDGE, COLOR_ACCENT);
}

// Gives bare declarations without a selector, so they apply to the widget that gets them. `extra`
// lands after the last semicolon and must be complete declarations itself, such as "font-weight:
// 600;".
QString label_style(const char* colour, const QString& size, const QString& extra) {
    return QString("color: %1; font-family: 'Segoe UI'; font-size: %2; background: transparent; %3")
        .arg(colour, size, extra);
}

} // namespace glimbrel::settings_ui::self_host
