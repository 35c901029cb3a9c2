/*
 * A push button whose look depends on a dynamic "active" property, which is also the sole place
 * the state is kept. set_active() changes one button and leaves the others alone, so the owner
 * must clear the previous one.
 */
#include "settings_ui/nav_button.h"

#include <QStyle>

namespace glimbrel::settings_ui {
namespace {

constexpr const char* STYLE =
    "QPushButton { background: transparent; color: #999; border: none; text-align: left;"
    " padding: 10px 16px; font-family: 'Segoe UI'; font-size: 12px; border-radius: 0px; }"
    "QPushButton:hover { background: #252525; color: #ccc; }"
    "QPushButton[active=\"true\"] { background: #252525; color: white; font-weight: bold;"
    " border-left: 3px solid #0078d4; }";

} // namespace

NavButton::NavButton(const QString& icon, const QString& label, QWidget* parent)
    : QPushButton(icon.isEmpty() ? "  " + label : "  " + icon + "  " + label, parent) {
    setFixedHeight(42);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(STYLE);
    // Gives the property a defined value before the button is first shown.
    set_active(false);
}

void NavButton::set_active(bool active) {
    setProperty("active", active);
    // The "active" selector is matched again only on a new polish; without it the old colours
    // would remain.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

bool NavButton::is_active() const {
    return property("active").toBool();
}

} // namespace glimbrel::settings_ui
