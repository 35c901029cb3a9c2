/*
 * Works out where annotations lie and where their handles sit, in the coordinates of the
 * annotation points. _ann_bounding_rect chooses a rule by kind of tool, pads for line width and
 * outline, and draws on the text, label and polyline helpers. _get_handles names the points that
 * can be dragged. A null rectangle or an empty list stands for nothing to measure or grab, as with
 * too few points.
 */
#include "editor/canvas.h"

#include "editor/annotation_style.h"

#include <algorithm>

namespace glimbrel::editor {
namespace {

QRectF grown(const QRectF& rect, double by) {
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

QRectF AnnotationCanvas::_text_bounding_rect(const Annotation& ann) {
    if (!is_text_kind(ann.tool) || ann.text.isEmpty() || ann.points.isEmpty())
        return {};
    const QFontMetricsF metrics(text_font(ann));
    const TextExtent extent = text_extent(metrics, ann.text);
    const QPointF base = ann.points.first();
    return {base.x() - 4, base.y() - metrics.ascent() - 4, extent.widest + 8,
            metrics.lineSpacing() * extent.lines + 8};
}

QRectF AnnotationCanvas::_arrowtext_label_rect(const Annotation& ann) {
    if (ann.text.isEmpty() || ann.points.size() < 2)
        return {};
    const QFontMetricsF metrics(arrow_label_font(ann));
    const TextExtent extent = text_extent(metrics, ann.text);
    const QPointF anchor = arrow_label_anchor(ann);
    return {anchor.x() - 3, anchor.y() - metrics.ascent() - 3, extent.widest + 6,
            metrics.lineSpacing() * extent.lines + 6};
}

QRectF AnnotationCanvas::_polyline_bounds(const QList<QPointF>& points) {
    if (points.isEmpty())
        return {};
    // Starting from the first point and not from zero keeps the origin out of the bounds. A level
    // line gives zero height, which the callers then pad.
    double left = points.first().x(), right = left;
    double top = points.first().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF AnnotationCanvas::_ann_bounding_rect(const Annotation& ann) {
    const QString& tool = ann.tool;
    // Half the line width falls outside the path: at width 6 a box grows by 3 + OUTLINE + 2 on
    // each side.
    const double rim = ann.width / 2.0 + OUTLINE;
    if (is_box_kind(tool) && ann.points.size() >= 2)
        return grown(QRectF(ann.points.first(), ann.points.last()).normalized(), rim + 2);
    if (is_segment_kind(tool) && ann.points.size() >= 2) {
        QRectF frame = grown(_polyline_bounds({ann.points.first(), ann.points.last()}), rim + 8);
        const QRectF label =
            tool == QLatin1String("arrowtext") ? _arrowtext_label_rect(ann) : QRectF();
        return label.isNull() ? frame : frame.united(label);
    }
    if (is_text_kind(tool))
        return _text_bounding_rect(ann);
    if (is_stroke_kind(tool) && ann.points.size() >= 2)
        return grown(_polyline_bounds(ann.points), rim + 2);
    if (tool == QLatin1String("number") && !ann.points.isEmpty()) {
        const double half = marker_radius(ann.width) + OUTLINE + 2;
        const QPointF c = ann.points.first();
        return {c.x() - half, c.y() - half, 2 * half, 2 * half};
    }
    return {};
}

// The drag and hover code compares these names as strings, so a renamed handle must change there
// too.
std::vector<Handle> AnnotationCanvas::_get_handles(const Annotation& ann) {
    const QString& tool = ann.tool;
    if (is_segment_kind(tool) && ann.points.size() >= 2)
        return {{QStringLiteral("start"), ann.points.first()},
                {QStringLiteral("end"), ann.points.last()}};
    if (is_box_kind(tool) && ann.points.size() >= 2) {
        // Normalising names the corners by position, whichever way the box was drawn: points (50,
        // 40) and (10, 20) put tl at (10, 20).
        const QRectF box = QRectF(ann.points.first(), ann.points.last()).normalized();
        return {{QStringLiteral("tl"), box.topLeft()},
                {QStringLiteral("tr"), box.topRight()},
                {QStringLiteral("bl"), box.bottomLeft()},
                {QStringLiteral("br"), box.bottomRight()}};
    }
    if (is_text_kind(tool)) {
        const QRectF box = _text_bounding_rect(ann);
        if (!box.isNull())
            return {{QStringLiteral("text_resize"), box.bottomRight()}};
    }
    return {};
}

} // namespace glimbrel::editor
