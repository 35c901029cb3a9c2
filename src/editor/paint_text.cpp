/*
 * Paints text annotations and, for a text being typed, its selection and caret. Text is laid out
 * line by line from an anchor on the first baseline, one line spacing apart. Selection and caret
 * boxes are measured with the same font and spacing, so they fall on the painted glyphs as long as
 * the cursor's document holds the same lines as the annotation.
 */
#include "editor/paint_text.h"

#include "editor/annotation_style.h"
#include "editor/paint_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace glimbrel::editor {

// Glyph outlines rather than text runs, so shadow, white outline and fill share one shape.
void paint_outlined_text(QPainter& painter, QPointF anchor, const QFont& font, const QString& text,
                         const QColor& color) {
    const double spacing = QFontMetricsF(font).lineSpacing();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QPainterPath glyphs;
    // Under the default odd-even rule, glyphs that overlap would cut holes in each other.
    glyphs.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            glyphs.addText(anchor + QPointF(0, i * spacing), font, lines[i]);
    if (glyphs.isEmpty())
        return;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPath(glyphs.translated(0.8, 1.5));

    QPainterPathStroker stroker;
    // The stroke is centred on the glyph edge, so 2 units show outside; the inner half is covered
    // by the fill, which must come last.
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
    // The arrow is painted even without a label, and first, so that the label lies over it.
    paint_arrow(painter, ann, scene);
    if (ann.text.isEmpty() || ann.points.size() < 2)
        return;
    paint_outlined_text(painter, arrow_label_anchor(ann), arrow_label_font(ann), ann.text,
                        ann.color);
}

namespace {

// The box of columns [from, to) of line `line` of a typed text.
QRectF typed_span(const Annotation& typed, int line, int from, int to) {
    const QFontMetricsF metrics(text_font(typed));
    // A line past the end of the text yields an empty string, and so a box of no width.
    const QString text = typed.text.split(QLatin1Char('\n')).value(line);
    const QPointF base = typed.points.first();
    const double left = base.x() + metrics.horizontalAdvance(text.left(from));
    const double right = base.x() + metrics.horizontalAdvance(text.left(to));
    // The anchor is a baseline, so the top of the line is one ascent above it.
    const double top = base.y() - metrics.ascent() + line * metrics.lineSpacing();
    return {left, top, right - left, metrics.ascent() + metrics.descent()};
}

} // namespace

void paint_text_selection(QPainter& painter, const Annotation& typed, const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    if (typed.points.isEmpty() || !cursor.hasSelection() || !document)
        return;
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    QColor shade = typed.color;
    shade.setAlpha(70);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int from = block == first ? cursor.selectionStart() - block.position() : 0;
        // A block's length counts its separator, one more than its text; measuring stops at the
        // text's end. Selecting 1 to 4 in "ab\ncd" shades columns 1 to 3 of the first line, in
        // effect just "b", then 0 to 1 of the second, "c".
        const int to = block == last ? cursor.selectionEnd() - block.position() : block.length();
        painter.fillRect(typed_span(typed, block.blockNumber(), from, to), shade);
        if (block == last)
            break;
    }
}

void paint_text_caret(QPainter& painter, const Annotation& typed, const QTextCursor& cursor,
                      double zoom) {
    if (typed.points.isEmpty())
        return;
    const int column = cursor.positionInBlock();
    // An empty span, used for its left edge, top and height.
    const QRectF line = typed_span(typed, cursor.blockNumber(), column, column);
    // Divided by the zoom so that the caret stays 2 pixels wide on screen: at zoom 4 it is 0.5 in
    // image units, centred on the column's edge.
    const double width = 2.0 / zoom;
    painter.fillRect(QRectF(line.left() - width / 2, line.top(), width, line.height()),
                     typed.color);
}

} // namespace glimbrel::editor
