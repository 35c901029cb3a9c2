/*
 * Paints text annotations as vector shapes in three layers, back to front: an offset translucent
 * shadow, a white stroke, the coloured fill. _draw_text and _draw_text_bold skip an annotation
 * without text or points and differ only in the flag they hand to annotation_font.
 */
#include "editor/canvas.h"

#include "editor/annotation_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStringList>

namespace glimbrel::editor {

// Glyph outlines rather than text runs, so shadow, white outline and fill share one shape.
void AnnotationCanvas::_render_text_with_outline(QPainter& painter, QPointF anchor,
                                                 const QFont& font, const QString& text,
                                                 const QColor& color) {
    const double spacing = QFontMetricsF(font).lineSpacing();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QPainterPath glyphs;
    // Winding fill keeps overlapping contours solid; the default odd-even rule would leave holes
    // where they cross.
    glyphs.setFillRule(Qt::WindingFill);
    // An empty line adds no glyphs but keeps its slot: in "a", "", "b" the last baseline sits two
    // spacings below the anchor.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            glyphs.addText(anchor + QPointF(0, i * spacing), font, lines[i]);
    if (glyphs.isEmpty())
        return;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPath(glyphs.translated(0.8, 1.5));

    QPainterPathStroker stroker;
    // The stroke is centred on the outline, so 2 units show outside and the fill goes over the
    // inner 2.
    stroker.setWidth(4);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::white);
    painter.drawPath(stroker.createStroke(glyphs));

    painter.setBrush(color);
    painter.drawPath(glyphs);
}

void AnnotationCanvas::_draw_text(QPainter& painter, const Annotation& ann) {
    if (ann.text.isEmpty() || ann.points.isEmpty())
        return;
    _render_text_with_outline(painter, ann.points.first(), annotation_font(ann.font_size, false),
                              ann.text, ann.color);
}

void AnnotationCanvas::_draw_text_bold(QPainter& painter, const Annotation& ann) {
    if (ann.text.isEmpty() || ann.points.isEmpty())
        return;
    _render_text_with_outline(painter, ann.points.first(), annotation_font(ann.font_size, true),
                              ann.text, ann.color);
}

} // namespace glimbrel::editor
