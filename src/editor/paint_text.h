// Painters of texts and arrow labels: glyph outlines with a drop shadow and a white rim.
#pragma once

#include "editor/annotation_kinds.h"

class QFont;

namespace glimbrel::editor {

// Lines of `text` from the first baseline at `anchor`, in `color` over shadow and outline.
void paint_outlined_text(QPainter& painter, QPointF anchor, const QFont& font, const QString& text,
                         const QColor& color);

void paint_text(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_arrow_text(QPainter& painter, const Annotation& ann, const PaintScene& scene);

} // namespace glimbrel::editor
