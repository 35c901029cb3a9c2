/*
 * Configures a line edit entirely in its constructor, with the colours of its style sheet taken
 * from the splash palette.
 */
#include "onboarding/input_field.h"

#include "onboarding/fonts.h"
#include "onboarding/splash_palette.h"

namespace glimbrel::onboarding {

InputField::InputField(const QString& placeholder, bool password, QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(placeholder);
    if (password)
        setEchoMode(QLineEdit::Password);
    setFixedHeight(42);
    setFont(point_font(UI_FACE, 11));
    // The single arg() call fills %1 to %6 in list order, so a new colour needs both a new number
    // and the matching place in the list.
    setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 6px; padding: 0px 14px;"
                          " selection-background-color: %4; selection-color: #0E0E12; }"
                          "QLineEdit:focus { border-color: %5; }"
                          "QLineEdit:disabled { color: %6; }")
                      .arg(COLOR_INPUT_BG.name(), COLOR_TEXT_HI.name(), COLOR_INPUT_EDGE.name(),
                           COLOR_ACCENT.name(), COLOR_INPUT_EDGE_FOCUS.name(),
                           COLOR_TEXT_MUTE.name()));
}

} // namespace glimbrel::onboarding
