// A message in red right below a form field whose input cannot be stored. Typing in the
// field takes its message away.
#pragma once

#include <QHash>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace glimbrel::settings_ui {

class FieldNotes {
  public:
    // The field with a hidden note line under it, for the form layout. The note's object
    // name is the field's followed by "_note".
    QWidget* wrap(QLineEdit* field, QWidget* parent);
    void show(QLineEdit* field, const QString& text);
    void clear();

  private:
    void mark(QLineEdit* field, bool invalid);

    QHash<QLineEdit*, QLabel*> notes_;
};

} // namespace glimbrel::settings_ui
