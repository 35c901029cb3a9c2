#include "editor/canvas.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimbrel::editor {

// Same distance from the anchor, direction rounded to the nearest multiple of 45 degrees.
QPointF AnnotationCanvas::_constrain_line(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double length = std::hypot(d.x(), d.y());
    const double step = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return a + QPointF(length * std::cos(angle), length * std::sin(angle));
}

// Both offsets take the larger one's size, each keeping its own direction.
QPointF AnnotationCanvas::_constrain_square(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double side = std::max(std::abs(d.x()), std::abs(d.y()));
    return a + QPointF(std::copysign(side, d.x()), std::copysign(side, d.y()));
}

QPointF AnnotationCanvas::_constrain_circle(QPointF a, QPointF q) {
    return _constrain_square(a, q);
}

// Horizontal or vertical, whichever the pointer has travelled further in.
QPointF AnnotationCanvas::_constrain_straight(QPointF a, QPointF q) {
    if (std::abs(q.x() - a.x()) >= std::abs(q.y() - a.y()))
        return {q.x(), a.y()};
    return {a.x(), q.y()};
}

// The box mirrored around the anchor, which becomes its centre.
QList<QPointF> AnnotationCanvas::_draw_from_center(QPointF a, QPointF q) {
    return {a - (q - a), q};
}

} // namespace glimbrel::editor
