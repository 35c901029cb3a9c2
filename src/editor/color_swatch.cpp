/*
 * Draws a rounded, outlined square in one colour and emits a signal on a left press, without
 * waiting for the release.
 */
#include "editor/color_swatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace glimbrel::editor {

ColorSwatch::ColorSwatch(const QColor& color, int size, QWidget* parent)
    : QWidget(parent), _color(color) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::set_color(const QColor& color) {
    _color = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(_color);
    // The inset of one pixel keeps the antialiased outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // QWidget's handler ignores the press, so it goes on to the parent.
    QWidget::mousePressEvent(event);
}

} // namespace glimbrel::editor
