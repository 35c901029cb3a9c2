// Shift and Alt rules for shapes being dragged out, anchored at the press position `a` for
// the pointer at `q`.
#pragma once

#include "editor/annotation.h"

#include <Qt>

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

// Reshapes a two-point annotation being dragged out from `anchor` to `pos` under the
// modifiers held now. Paths are not two-point shapes and are left to the caller.
void shape_dragged_out(Annotation& ann, QPointF anchor, QPointF pos,
                       Qt::KeyboardModifiers modifiers);

} // namespace glimbrel::editor
