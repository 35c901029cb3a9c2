/*
 * Draws small line pictures with QPainter primitives, one function per picture, in a square of
 * side 1. paint_card_icon() is the way in: it moves and scales the painter to the wanted square,
 * sets the pen and an empty brush, picks the function from ICON_DRAWINGS by the enum's value and
 * restores the painter afterwards. The drawing functions rely on that pen and brush. Only position
 * ties the table to CardIcon, so a new icon needs its place in both.
 */
#include "onboarding/card_icons.h"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace glimbrel::onboarding {
namespace {

// Each drawing works in a square of side 1 at the origin; the painter is scaled to the icon.
using IconDrawing = void (*)(QPainter&);

// Takes the unit vector from `from` to `tip` and its perpendicular, then steps back 0.28 and out
// 0.2 to both sides. In arrow_up(), tip (0.5, 0.08) and from (0.5, 0.95) give the ends (0.7, 0.36)
// and (0.3, 0.36). The two points must differ, or the length divided by is zero.
void arrow_head(QPainter& p, QPointF tip, QPointF from) {
    const QPointF along = (tip - from) / std::hypot(tip.x() - from.x(), tip.y() - from.y());
    const QPointF across(-along.y(), along.x());
    p.drawPolyline(
        std::array{tip - 0.28 * along + 0.2 * across, tip, tip - 0.28 * along - 0.2 * across}
            .data(),
        3);
}

void crosshair(QPainter& p) {
    p.drawEllipse(QPointF(0.5, 0.5), 0.28, 0.28);
    for (const auto& [from, to] : {std::pair{QPointF(0.5, 0), QPointF(0.5, 0.3)},
                                   {QPointF(0.5, 0.7), QPointF(0.5, 1)},
                                   {QPointF(0, 0.5), QPointF(0.3, 0.5)},
                                   {QPointF(0.7, 0.5), QPointF(1, 0.5)}})
        p.drawLine(from, to);
}

void pencil(QPainter& p) {
    // The first point comes again at the end because a polyline does not close itself.
    const QPointF body[] = {{0.12, 0.88}, {0.18, 0.64}, {0.72, 0.1},
                            {0.9, 0.28},  {0.36, 0.82}, {0.12, 0.88}};
    p.drawPolyline(body, 6);
    p.drawLine(QPointF(0.62, 0.2), QPointF(0.8, 0.38));
}

void arrow_up(QPainter& p) {
    p.drawLine(QPointF(0.5, 0.95), QPointF(0.5, 0.08));
    arrow_head(p, {0.5, 0.08}, {0.5, 0.95});
}

void arrow_up_right(QPainter& p) {
    p.drawLine(QPointF(0.12, 0.88), QPointF(0.88, 0.12));
    arrow_head(p, {0.88, 0.12}, {0.12, 0.88});
}

void writing(QPainter& p) {
    p.drawLine(QPointF(0.3, 0.62), QPointF(0.82, 0.1));
    p.drawLine(QPointF(0.3, 0.62), QPointF(0.22, 0.7));
    QPainterPath wave(QPointF(0.05, 0.9));
    wave.cubicTo(QPointF(0.25, 0.72), QPointF(0.4, 1.05), QPointF(0.6, 0.88));
    wave.cubicTo(QPointF(0.72, 0.78), QPointF(0.85, 0.95), QPointF(0.95, 0.86));
    p.drawPath(wave);
}

void framed(QPainter& p) {
    p.drawRoundedRect(QRectF(0.08, 0.08, 0.84, 0.84), 0.12, 0.12);
    // Only the inner square is filled; save and restore confine the brush to it.
    p.save();
    p.setBrush(p.pen().color());
    p.drawRect(QRectF(0.3, 0.3, 0.4, 0.4));
    p.restore();
}

void up_down(QPainter& p) {
    p.drawLine(QPointF(0.3, 0.92), QPointF(0.3, 0.08));
    arrow_head(p, {0.3, 0.08}, {0.3, 0.92});
    p.drawLine(QPointF(0.7, 0.08), QPointF(0.7, 0.92));
    arrow_head(p, {0.7, 0.92}, {0.7, 0.08});
}

void cloud(QPainter& p) {
    QPainterPath path(QPointF(0.22, 0.78));
    path.cubicTo(QPointF(0.02, 0.78), QPointF(0.02, 0.48), QPointF(0.24, 0.48));
    path.cubicTo(QPointF(0.26, 0.2), QPointF(0.66, 0.14), QPointF(0.72, 0.42));
    path.cubicTo(QPointF(0.98, 0.4), QPointF(1.0, 0.78), QPointF(0.76, 0.78));
    path.closeSubpath();
    p.drawPath(path);
}

void gear(QPainter& p) {
    p.drawEllipse(QPointF(0.5, 0.5), 0.28, 0.28);
    p.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
    // Eight teeth, 45 degrees apart, from the outer circle's edge outwards: the first runs from
    // (0.78, 0.5) to (0.94, 0.5).
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4;
        const QPointF way(std::cos(angle), std::sin(angle));
        p.drawLine(QPointF(0.5, 0.5) + 0.28 * way, QPointF(0.5, 0.5) + 0.44 * way);
    }
}

void copy(QPainter& p) {
    p.drawRoundedRect(QRectF(0.12, 0.3, 0.52, 0.6), 0.08, 0.08);
    // The rear sheet is an open line that starts on the front sheet's top edge and ends on its
    // right edge, so the covered corner is not drawn.
    const QPointF back[] = {{0.36, 0.3}, {0.36, 0.1}, {0.88, 0.1}, {0.88, 0.7}, {0.64, 0.7}};
    p.drawPolyline(back, 5);
}

void menu(QPainter& p) {
    for (const qreal y : {0.22, 0.5, 0.78})
        p.drawLine(QPointF(0.1, y), QPointF(0.9, y));
}

void bolt(QPainter& p) {
    const QPointF outline[] = {{0.58, 0.04}, {0.18, 0.56}, {0.48, 0.56},
                               {0.4, 0.96},  {0.82, 0.42}, {0.52, 0.42}};
    p.drawPolygon(outline, 6);
}

// In the order of CardIcon, after None.
constexpr std::array<IconDrawing, 12> ICON_DRAWINGS{crosshair, pencil, arrow_up, arrow_up_right,
                                                    writing,   framed, up_down,  cloud,
                                                    gear,      copy,   menu,     bolt};

} // namespace

void paint_card_icon(QPainter& p, CardIcon icon, const QRectF& square, const QColor& color) {
    if (icon == CardIcon::None)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(square.topLeft());
    p.scale(square.width(), square.height());
    // 1.8 px whatever the scale.
    QPen pen(color, 1.8 / square.width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // None is 0 and has no drawing, hence the index one lower: Crosshair (1) takes entry 0, Bolt
    // (12) entry 11.
    ICON_DRAWINGS[static_cast<int>(icon) - 1](p);
    p.restore();
}

} // namespace glimbrel::onboarding
