/*
 * Computes the points of a shape while it is dragged out, with the modifier keys bending the
 * result. shape_dragged_out picks the rule by family and tool and is meant to be called for each
 * pointer position. Lines, arrows, rectangles and ellipses are rebuilt from the anchor each time,
 * so pressing or releasing a key takes effect at once; a freehand path instead gathers points.
 */
#include "editor/drag_constraints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimbrel::editor {
namespace {

// Screen rectangle around the newest segment of a path, padded for its widest stroke.
QRect segment_repaint_rect(QPointF from, QPointF to, int width, double zoom) {
    // Width 3 at zoom 2 gives (12 + 10) * 2 + 2 = 46 pixels; the last 2 make up for the truncation
    // to whole pixels.
    const int pad = static_cast<int>((width * 4 + 10) * zoom) + 2;
    const auto scaled = [zoom](double v) { return static_cast<int>(v * zoom); };
    return QRect(
        QPoint(scaled(std::min(from.x(), to.x())) - pad, scaled(std::min(from.y(), to.y())) - pad),
        QPoint(scaled(std::max(from.x(), to.x())) + pad, scaled(std::max(from.y(), to.y())) + pad));
}

} // namespace

QPointF constrain_line(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double length = std::hypot(d.x(), d.y());
    const double step = std::numbers::pi / 4;
    // An offset of (10, 4) lies at about 22 degrees, rounds to 0 and becomes roughly (10.8, 0).
    // With no offset the length is 0 and the anchor comes back.
    const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return a + QPointF(length * std::cos(angle), length * std::sin(angle));
}

QPointF constrain_square(QPointF a, QPointF q) {
    const QPointF d = q - a;
    const double side = std::max(std::abs(d.x()), std::abs(d.y()));
    // An offset of (30, -12) becomes (30, -30).
    return a + QPointF(std::copysign(side, d.x()), std::copysign(side, d.y()));
}

QPointF constrain_circle(QPointF a, QPointF q) {
    // An ellipse in a square box is a circle.
    return constrain_square(a, q);
}

QPointF constrain_straight(QPointF a, QPointF q) {
    // Equal distances count as horizontal.
    if (std::abs(q.x() - a.x()) >= std::abs(q.y() - a.y()))
        return {q.x(), a.y()};
    return {a.x(), q.y()};
}

QList<QPointF> draw_from_center(QPointF a, QPointF q) {
    // Anchor (50, 50) and pointer (70, 60) give the corners (30, 40) and (70, 60).
    return {a - (q - a), q};
}

std::optional<QRect> shape_dragged_out(Annotation& ann, QPointF anchor, QPointF pos,
                                       Qt::KeyboardModifiers modifiers, double zoom) {
    if (ann.points.isEmpty()) // first() and last() below need a point
        ann.points.append(pos);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (ann.family() == Family::path) {
        if (shift) {
            // Straight from the press point; the freehand points gathered so far are dropped.
            ann.points = {anchor, constrain_straight(anchor, pos)};
            // The dropped points must also vanish from the screen, so a rectangle around the
            // newest piece would not be enough.
            return std::nullopt;
        }
        ann.points.append(pos);
        // The check at the top ensures one point and the append adds another, so size() - 2 is a
        // valid index.
        return segment_repaint_rect(ann.points[ann.points.size() - 2], ann.points.last(), ann.width,
                                    zoom);
    }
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
        break;
    }
    case Kind::rect:
    case Kind::ellipse: {
        QPointF end = pos;
        if (shift)
            end = ann.tool == Kind::rect ? constrain_square(anchor, pos)
                                         : constrain_circle(anchor, pos);
        // The Shift rule comes before the mirroring, so both keys together give a centred square:
        // anchor (50, 50) and pointer (60, 45) lead to (40, 60) and (60, 40).
        ann.points = alt ? draw_from_center(anchor, end) : QList<QPointF>{anchor, end};
        // Set anew on each call, so letting go of Ctrl during the drag empties the shape again.
        ann.filled = modifiers.testFlag(Qt::ControlModifier);
        break;
    }
    case Kind::blur:
    case Kind::crop:
        // Only the last point moves; any before it stay as they were.
        ann.points.last() = shift ? constrain_square(anchor, pos) : pos;
        break;
    default:
        ann.points.last() = pos;
        break;
    }
    return std::nullopt;
}

} // namespace glimbrel::editor
