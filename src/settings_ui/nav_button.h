// A sidebar button of the settings dialog; its `active` style property marks the page shown.
#pragma once

#include <QPushButton>

namespace glimbrel::settings_ui {

class NavButton : public QPushButton {
    Q_OBJECT

  public:
    // `icon` is one character, or empty for none.
    NavButton(const QString& icon, const QString& label, QWidget* parent = nullptr);

    // Sets the property and applies the style again at once.
    void set_active(bool active);
    bool is_active() const;
};

} // namespace glimbrel::settings_ui
