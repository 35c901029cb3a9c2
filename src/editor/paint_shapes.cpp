/*
 * Draws each stroked annotation straight from its points, in layers from the bottom up. Most
 * shapes get a white pass 2 * OUTLINE wider than the coloured one drawn over it, which leaves a
 * rim of OUTLINE on either side. Rectangles and ellipses share one routine, and the two freehand
 * strokes share a path builder that skips what a clipped repaint cannot show. Painters return
 * early when there are too few points, and the helpers rely on that check.
 */
#include "editor/paint_shapes.h"

#include "editor/annotation_geometry.h"
#include "editor/annotation_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {
namespace {

QPen stroke_pen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    return QPen(color, width, Qt::SolidLine, cap, join);
}

// With the painter clipped (a small repaint of a long stroke) only the segments within
// `reach` of the clip are stroked. Both strokes have round caps and joins, so a run cut off
// ends in the same disc its join would have drawn.
QPainterPath polyline_path(const QPainter& painter, const QList<QPointF>& points, double reach) {
    // Without a clip the whole stroke is one path. The first point is read unchecked, so callers
    // must pass a non-empty list.
    if (!painter.hasClipping()) {
        QPainterPath path(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        return path;
    }
    // The clip grows by `reach`, which must cover half the widest pen; otherwise a segment just
    // outside the clip would lose the part of its stroke that reaches in.
    const QRectF clip = painter.clipBoundingRect().adjusted(-reach, -reach, reach, reach);
    QPainterPath path;
    bool running = false;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF from = points[i - 1], to = points[i];
        // Compares the segment's bounding box with the grown clip. A diagonal may pass without
        // touching it, which costs a little drawing but never drops a visible segment.
        const bool near = std::max(from.x(), to.x()) >= clip.left() &&
                          std::min(from.x(), to.x()) <= clip.right() &&
                          std::max(from.y(), to.y()) >= clip.top() &&
                          std::min(from.y(), to.y()) <= clip.bottom();
        // A new run starts after each gap. If only segments 1, 2 and 5 are near, the path has two
        // pieces: points 0 to 2, and points 4 to 5.
        if (near && !running)
            path.moveTo(from);
        if (near)
            path.lineTo(to);
        running = near;
    }
    return path;
}

// Rectangles and ellipses: a white rim pass under the coloured one, or in the filled form a
// fixed 2 * OUTLINE white pen under the coloured pen, both with the translucent fill.
template <class Shape>
void draw_boxed(QPainter& painter, const Annotation& ann, Qt::PenCapStyle cap,
                Qt::PenJoinStyle join, Shape&& shape) {
    if (ann.points.size() < 2)
        return;
    const QRectF box = spanned_rect(ann);
    if (ann.filled) {
        QColor fill = ann.color;
        // The brush stays set for the coloured pass below, so the fill is laid twice: two layers
        // of 180/255 cover about 91% of what lies beneath.
        fill.setAlpha(180);
        painter.setBrush(fill);
        painter.setPen(stroke_pen(Qt::white, 2 * OUTLINE, cap, join));
        shape(box);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(stroke_pen(Qt::white, ann.width + 2 * OUTLINE, cap, join));
        shape(box);
    }
    painter.setPen(stroke_pen(ann.color, ann.width, cap, join));
    shape(box);
}

} // namespace

void paint_arrow(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.size() < 2)
        return;
    const QPointF tail = ann.points.first();
    const QPointF tip = ann.points.last();
    const QPointF delta = tip - tail;
    const double length = std::hypot(delta.x(), delta.y());
    // Too short to show a direction, and the check also keeps the division by `length` away from
    // zero.
    if (length < 3)
        return;
    const QPointF u = delta / length;
    // `u` points along the arrow and `n` across it; the head is built from these two, so it turns
    // with the arrow.
    const QPointF n(-u.y(), u.x());
    // The head grows with the width, is at least 24 long, but takes no more than three quarters of
    // the arrow. Width 4 gives max(22, 24) = 24 at length 100, and 0.75 * 20 = 15 at length 20.
    const double head_len = std::min(std::max(5.5 * ann.width, 24.0), 0.75 * length);
    const double head_w = 0.55 * head_len;
    const double notch = 0.18 * head_len;

    const QPointF base = tip - head_len * u;
    const QPointF notch_pt = base + notch * u;
    const QPointF corner1 = base + (head_w / 2) * n;
    const QPointF corner2 = base - (head_w / 2) * n;
    // These control points lie further from the axis than the straight line from tip to corner
    // (0.32 against 0.175 of the head's width), so the sides bulge outwards.
    const QPointF side1 = tip - 0.35 * head_len * u + 0.32 * head_w * n;
    const QPointF side2 = tip - 0.35 * head_len * u - 0.32 * head_w * n;

    QPainterPath head(tip);
    head.quadTo(side1, corner1);
    // The back edge curves towards the tip but reaches only halfway to its control point. The
    // shaft, which ends at that point, therefore runs into the head and leaves no gap.
    head.quadTo(notch_pt, corner2);
    head.quadTo(side2, tip);
    head.closeSubpath();

    // The shaft becomes an outline to be filled, so that it and the head take the same gradient.
    QPainterPath shaft_line(tail);
    shaft_line.lineTo(notch_pt);
    QPainterPathStroker stroker;
    stroker.setWidth(ann.width);
    stroker.setCapStyle(Qt::RoundCap);
    const QPainterPath shaft = stroker.createStroke(shaft_line);

    const QColor shadow(0, 0, 0, 70);
    // Saved so that the shadow's offset does not carry over to the layers above it.
    painter.save();
    painter.translate(1.2, 2.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke_pen(shadow, ann.width + 1, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(tail, notch_pt);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawPath(head);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke_pen(Qt::white, ann.width + 2 * OUTLINE, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(tail, notch_pt);
    painter.setPen(stroke_pen(Qt::white, 1.5 * OUTLINE, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(head);

    const QPointF mid = (tail + tip) / 2;
    // The gradient runs across the arrow with the plain colour on its axis. Its reach exceeds the
    // head's half width (0.65 against 0.5 of `head_w`), so the corners stop short of the end
    // colours.
    const double reach = std::max(1.5 * ann.width, 0.65 * head_w);
    QLinearGradient gradient(mid + reach * n, mid - reach * n);
    gradient.setColorAt(0.0, ann.color.lighter(118));
    gradient.setColorAt(0.5, ann.color);
    gradient.setColorAt(1.0, ann.color.darker(128));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(shaft);
    painter.drawPath(head);
}

void paint_line(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.size() < 2)
        return;
    const QPointF start = ann.points.first();
    const QPointF end = ann.points.last();
    painter.setPen(stroke_pen(Qt::white, ann.width + 2 * OUTLINE, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(start, end);
    painter.setPen(stroke_pen(ann.color, ann.width, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(start, end);
}

void paint_rect(QPainter& painter, const Annotation& ann, const PaintScene&) {
    draw_boxed(painter, ann, Qt::SquareCap, Qt::MiterJoin,
               [&](const QRectF& box) { painter.drawRect(box); });
}

void paint_redaction(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.size() < 2)
        return;
    QColor fill = ann.color;
    fill.setAlpha(255);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Rounds outwards to whole pixels, so partly covered edge pixels are filled too: a span from
    // 10.3 to 20.2 fills 10 to 21.
    painter.fillRect(spanned_rect(ann).toAlignedRect(), fill);
    painter.restore();
}

void paint_ellipse(QPainter& painter, const Annotation& ann, const PaintScene&) {
    draw_boxed(painter, ann, Qt::RoundCap, Qt::RoundJoin,
               [&](const QRectF& box) { painter.drawEllipse(box); });
}

void paint_pen(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.size() < 2)
        return;
    // Half of the white pen, the wider of the two, plus one unit of margin.
    const QPainterPath path = polyline_path(painter, ann.points, ann.width / 2.0 + OUTLINE + 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke_pen(Qt::white, ann.width + 2 * OUTLINE, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(stroke_pen(ann.color, ann.width, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// One stroke of the whole path, so a highlighter crossing itself never darkens.
void paint_highlighter(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.size() < 2)
        return;
    QColor color = ann.color;
    // Replaces whatever alpha the colour had, so what lies below stays readable.
    color.setAlpha(90);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke_pen(color, 4.0 * ann.width, Qt::RoundCap, Qt::RoundJoin));
    // The pen is four times the annotation's width, so half of it is 2 * width; one unit is added
    // as margin.
    painter.drawPath(polyline_path(painter, ann.points, 2.0 * ann.width + 1));
}

void paint_step_marker(QPainter& painter, const Annotation& ann, const PaintScene&) {
    if (ann.points.isEmpty())
        return;
    const QPointF centre = ann.points.first();
    const double radius = marker_radius(ann.width);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(ann.color);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::white);
    // The digits scale with the disc, the size cut to a whole number: a radius of 15 gives 12.75,
    // so 12.
    painter.setFont(annotation_font(static_cast<int>(0.85 * radius), true));
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                     Qt::AlignCenter, QString::number(ann.number));
}

} // namespace glimbrel::editor
