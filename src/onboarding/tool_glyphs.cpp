/*
 * Paints the ten toolbar pictures with free functions of one signature, gathered in TOOL_GLYPHS.
 * Each calls begin first, which sets the pen and brush on the caller's painter and returns the
 * inset area to draw in; marker, blur and number then change what begin set. The painter is
 * neither saved nor restored, so the last pen, brush and font stay on it.
 */
#include "onboarding/tool_glyphs.h"

#include "onboarding/fonts.h"

#include <QPainterPath>

namespace glimbrel::onboarding {
namespace {

// The glyph's drawing area and pen: inset 3, 1.5 px lines, no fill.
QRectF begin(QPainter& p, const QRectF& square, const QColor& color) {
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    return square.adjusted(3, 3, -3, -3);
}

// The head is a single barb running left from the tip, half the area wide: a 24 px square gives an
// 18 px area and a 9 px barb.
void arrow(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    p.drawLine(r.bottomLeft(), r.topRight());
    p.drawLine(r.topRight(), r.topRight() - QPointF(r.width() / 2, 0));
}

void pen(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    QPainterPath path(r.bottomLeft());
    // One control point on the top edge and one on the bottom bend the stroke into an S.
    path.cubicTo(QPointF(r.left() + r.width() / 3, r.top()),
                 QPointF(r.left() + 2 * r.width() / 3, r.bottom()), r.topRight());
    p.drawPath(path);
}

void rectangle(QPainter& p, const QRectF& square, const QColor& color) {
    // Two more pixels off top and bottom make the box wider than high: 18 by 14 in a 24 px square.
    p.drawRect(begin(p, square, color).adjusted(0, 2, 0, -2));
}

void line(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    p.drawLine(r.bottomLeft(), r.topRight());
}

void ellipse(QPainter& p, const QRectF& square, const QColor& color) {
    p.drawEllipse(begin(p, square, color).adjusted(0, 2, 0, -2));
}

void marker(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    // Round caps reach 2 px past the end points, which the inset of 3 absorbs.
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.bottomLeft(), r.topRight());
}

void text(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    p.setFont(point_font(DRAWING_FACE, 8));
    p.drawText(r, Qt::AlignCenter, "A");
}

void blur(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    p.setPen(QPen(color, 1));
    const qreal middle = r.center().y();
    // The gaps are fixed, not scaled: in a 24 px square the lines lie at 8, 12 and 16.
    for (const qreal y : {middle - 4, middle, middle + 4})
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

void crop(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

void number(QPainter& p, const QRectF& square, const QColor& color) {
    const QRectF r = begin(p, square, color);
    // The disc is fill alone. The brush stays set afterwards, and the next glyph's begin clears
    // it.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r);
    p.setPen(QColor(30, 30, 40));
    p.setFont(point_font(DRAWING_FACE, 7, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, "1");
}

} // namespace

// HIGHLIGHTED_GLYPH is an index into this order, so moving line means changing it too.
const std::array<ToolGlyph, 10> TOOL_GLYPHS{arrow,  pen,  rectangle, line, ellipse,
                                            marker, text, blur,      crop, number};

} // namespace glimbrel::onboarding
