// A square of one colour, clickable; the toolbar's current colour and the palette entries.
#pragma once

#include <QColor>
#include <QWidget>

namespace glimbrel::editor {

class ColorSwatch : public QWidget {
    Q_OBJECT

  public:
    explicit ColorSwatch(const QColor& color, int size = 24, QWidget* parent = nullptr);

    const QColor& color() const { return _color; }
    void set_color(const QColor& color);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QColor _color;
};

} // namespace glimbrel::editor
