// The dark look that the settings dialog and the upload-server window share.
#pragma once

#include <QMessageBox>
#include <QSize>
#include <QString>

class QDialog;
class QFrame;
class QPushButton;
class QWidget;

namespace glimbrel::settings_ui {

// Style sheet for a whole dialog: panels, inputs, buttons, group boxes, check boxes, lists
// and scroll bars.
QString dialog_style();

// The title, the application icon, the least size and the dark look of a settings window.
void set_up_window(QDialog* dialog, const QString& title, QSize minimum);

// A one-pixel line between two columns.
QFrame* vertical_rule(QWidget* parent);

enum class ButtonRole { Plain, Primary, Danger };

QPushButton* make_button(const QString& text, ButtonRole role, QWidget* parent);

// A modal message box over `parent` whose text is shown as plain text, whatever it holds.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text);

} // namespace glimbrel::settings_ui
