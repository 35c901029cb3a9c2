/*
 * Draws text annotations and arrow labels as filled glyph outlines. Both painters hand their
 * anchor, font and colour to paint_outlined_text, which layers shadow, white outline and fill in
 * that order.
 */
#include "editor/paint_text.h"

#include "editor/annotation_style.h"
#include "editor/paint_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStringList>

namespace glimbrel::editor {

// Glyph outlines rather than text runs, so shadow, white outline and fill share one shape.
void paint_outlined_text(QPainter& painter, QPointF anchor, const QFont& font, const QString& text,
                         const QColor& color) {
    const double spacing = QFontMetricsF(font).lineSpacing();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QPainterPath glyphs;
    // With the default odd-even rule, overlapping glyphs would cut holes in each other.
    glyphs.setFillRule(Qt::WindingFill);
    // The offset comes from the line's index, so an empty line still takes its space: with a
    // spacing of 20, the third line sits at 40.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            glyphs.addText(anchor + QPointF(0, i * spacing), font, lines[i]);
    if (glyphs.isEmpty())
        return;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPath(glyphs.translated(0.8, 1.5));

    QPainterPathStroker stroker;
    // The stroke is centred on the outline, so 2 units show outside and the fill covers the inner
    // 2.
    stroker.setWidth(4);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::white);
    painter.drawPath(stroker.createStroke(glyphs));

    painter.setBrush(color);
    painter.drawPath(glyphs);
}

void paint_text(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.text.isEmpty() || ann.points.isEmpty())
        return;
    paint_outlined_text(painter, ann.points.first(), text_font(ann), ann.text, ann.color);
}

void paint_arrow_text(QPainter& painter, const Annotation& ann, const PaintScene& scene) {
    // The arrow is drawn first, so the label lies on top, and an arrow without text still appears.
    paint_arrow(painter, ann, scene);
    if (ann.text.isEmpty() || ann.points.size() < 2)
        return;
    paint_outlined_text(painter, arrow_label_anchor(ann), arrow_label_font(ann), ann.text,
                        ann.color);
}

} // namespace glimbrel::editor
