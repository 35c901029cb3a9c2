// Account: the account panel, or, when it cannot be built, a label that says why.
#pragma once

#include <QWidget>

namespace glimbrel::settings_ui {

class AccountPage : public QWidget {
    Q_OBJECT

  public:
    // The panel is built with `dialog` as its parent.
    AccountPage(QWidget* dialog, QWidget* parent = nullptr);
};

// Builds the account panel; throws when it cannot.
QWidget* build_account_section(QWidget* dialog);

} // namespace glimbrel::settings_ui
