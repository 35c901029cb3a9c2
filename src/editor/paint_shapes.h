// Painters of the stroked kinds: arrows, lines, boxes, freehand paths and step markers.
#pragma once

#include "editor/annotation_kinds.h"

namespace glimbrel::editor {

void paint_arrow(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_line(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_rect(QPainter& painter, const Annotation& ann, const PaintScene& scene);
// Fully opaque, whatever the colour's alpha, and without antialiased edges: nothing of what
// lies below may show through.
void paint_redaction(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_ellipse(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_pen(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_highlighter(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_step_marker(QPainter& painter, const Annotation& ann, const PaintScene& scene);

} // namespace glimbrel::editor
