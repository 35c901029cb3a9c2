// The splash's text input: 42 px high, dark, with a gold border while focused.
#pragma once

#include <QLineEdit>

namespace glimbrel::onboarding {

class InputField : public QLineEdit {
    Q_OBJECT

  public:
    explicit InputField(const QString& placeholder, bool password = false,
                        QWidget* parent = nullptr);
};

} // namespace glimbrel::onboarding
