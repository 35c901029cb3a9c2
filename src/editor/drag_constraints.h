// Shift and Alt rules for shapes being dragged out, anchored at the press position `a` for
// the pointer at `q`.
#pragma once

#include "editor/annotation.h"

#include <QRect>
#include <Qt>

#include <optional>

namespace glimbrel::editor {

// Same distance from the anchor, direction rounded to the nearest multiple of 45 degrees.
QPointF constrain_line(QPointF a, QPointF q);
// Both offsets take the larger one's size, each keeping its own direction.
QPointF constrain_square(QPointF a, QPointF q);
QPointF constrain_circle(QPointF a, QPointF q);
// Horizontal or vertical, whichever the pointer has travelled further in.
QPointF constrain_straight(QPointF a, QPointF q);
// The box mirrored around the anchor, which becomes its centre.
QList<QPointF> draw_from_center(QPointF a, QPointF q);

// Reshapes an annotation being dragged out from `anchor` to `pos` under the modifiers held
// now. A path grows by a point; then the screen rectangle (at `zoom`) around its newest
// piece is all that needs repainting, otherwise nothing is returned.
std::optional<QRect> shape_dragged_out(Annotation& ann, QPointF anchor, QPointF pos,
                                       Qt::KeyboardModifiers modifiers, double zoom);

} // namespace glimbrel::editor
