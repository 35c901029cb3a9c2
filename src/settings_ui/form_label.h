// A label of the server forms' one label column: as wide as the widest label of any form and
// of the Name and Type rows above them, so that the fields start at the same x whichever
// type is shown. It names its field for screen readers.
#pragma once

#include <QLabel>

namespace glimbrel::settings_ui {

// Between the label column and the field column of every server form.
inline constexpr int FORM_COLUMN_GAP = 10;

class FormLabel : public QLabel {
    Q_OBJECT

  public:
    FormLabel(const QString& text, QWidget* field, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace glimbrel::settings_ui
