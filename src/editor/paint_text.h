// Painters of texts and arrow labels: glyph outlines with a drop shadow and a white rim.
#pragma once

#include "editor/annotation_kinds.h"

class QFont;
class QTextCursor;

namespace glimbrel::editor {

// Lines of `text` from the first baseline at `anchor`, in `color` over shadow and outline.
void paint_outlined_text(QPainter& painter, QPointF anchor, const QFont& font, const QString& text,
                         const QColor& color);

void paint_text(QPainter& painter, const Annotation& ann, const PaintScene& scene);
void paint_arrow_text(QPainter& painter, const Annotation& ann, const PaintScene& scene);

// The selection and the caret of `cursor` (a position in the plain text of `typed`, a text
// being typed): the selection goes below the text, the caret, 2 screen pixels wide at
// `zoom`, above it.
void paint_text_selection(QPainter& painter, const Annotation& typed, const QTextCursor& cursor);
void paint_text_caret(QPainter& painter, const Annotation& typed, const QTextCursor& cursor,
                      double zoom);

} // namespace glimbrel::editor
