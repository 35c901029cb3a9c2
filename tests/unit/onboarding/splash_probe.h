// Reaching the welcome splash's controls the way a user sees them: by their texts.
#pragma once

#include "onboarding/welcome_splash.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

inline QPushButton* splash_button(glimbrel::onboarding::WelcomeSplash& splash,
                                  const QString& text) {
    for (QPushButton* button : splash.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

inline QLineEdit* splash_field(glimbrel::onboarding::WelcomeSplash& splash, int index) {
    const auto fields = splash.findChildren<QLineEdit*>();
    return index < fields.size() ? fields[index] : nullptr;
}

inline QLabel* splash_error(glimbrel::onboarding::WelcomeSplash& splash) {
    return splash.findChild<QLabel*>("error");
}
