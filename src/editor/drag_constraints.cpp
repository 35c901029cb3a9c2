#include "editor/drag_constraints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimbrel::editor {

QPointF constrain_line(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double length = std::hypot(d.x(), d.y());
    const double step = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return a + QPointF(length * std::cos(angle), length * std::sin(angle));
}

QPointF constrain_square(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double side = std::max(std::abs(d.x()), std::abs(d.y()));
    return a + QPointF(std::copysign(side, d.x()), std::copysign(side, d.y()));
}

QPointF constrain_circle(QPointF a, QPointF q) {
    return constrain_square(a, q);
}

QPointF constrain_straight(QPointF a, QPointF q) {
    if (std::abs(q.x() - a.x()) >= std::abs(q.y() - a.y()))
        return {q.x(), a.y()};
    return {a.x(), q.y()};
}

QList<QPointF> draw_from_center(QPointF a, QPointF q) {
    return {a - (q - a), q};
}

void shape_dragged_out(Annotation& ann, QPointF anchor, QPointF pos,
                       Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    switch (ann.tool) {
    case Kind::arrow:
    case Kind::arrowtext:
    case Kind::line: {
        const QPointF end = shift ? constrain_line(anchor, pos) : pos;
        // With Alt an arrow runs from the pointer (tail) to the press point (head).
        if (alt && ann.tool != Kind::line)
            ann.points = {end, anchor};
        else
            ann.points = {anchor, end};
        return;
    }
    case Kind::rect:
    case Kind::ellipse: {
        QPointF end = pos;
        if (shift)
            end = ann.tool == Kind::rect ? constrain_square(anchor, pos)
                                         : constrain_circle(anchor, pos);
        ann.points = alt ? draw_from_center(anchor, end) : QList<QPointF>{anchor, end};
        ann.filled = modifiers.testFlag(Qt::ControlModifier);
        return;
    }
    case Kind::blur:
    case Kind::crop:
        ann.points.last() = shift ? constrain_square(anchor, pos) : pos;
        return;
    default:
        ann.points.last() = pos;
        return;
    }
}

} // namespace glimbrel::editor
