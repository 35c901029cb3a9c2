// The palette popup above the toolbar's swatch: ten colours and "Custom..." for any other.
// It closes itself when the user clicks elsewhere.
#pragma once

#include <QColor>
#include <QFrame>

namespace glimbrel::editor {

class ColorPickerPopup : public QFrame {
    Q_OBJECT

  public:
    explicit ColorPickerPopup(QWidget* parent = nullptr);

  signals:
    void color_selected(const QColor& color);

  private:
    void _pick(const QColor& color);
    void _pick_custom();
};

} // namespace glimbrel::editor
