/*
 * Finds the annotation or handle under the pointer and sets the hover cursor to match. _hit_test
 * puts each annotation to _ann_contains, which measures distance for segments, strokes and
 * markers, a band along the outline for rect and ellipse, and the whole area for text and blur.
 * _update_hover_cursor tries the selected annotation's handles, then the annotations, then falls
 * back to _update_cursor. Positions are in annotation coordinates, so screen distances are divided
 * by _zoom.
 */
#include "editor/canvas.h"

#include "editor/annotation_style.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

int AnnotationCanvas::_hit_test(QPointF pos) const {
    // Runs from the back of the list, so where annotations overlap the later one wins.
    for (int i = static_cast<int>(annotations.size()) - 1; i >= 0; --i)
        if (_ann_contains(annotations[i], pos))
            return i;
    return -1;
}

// The tolerance never drops below 8 screen pixels, so thin strokes stay easy to pick when
// zoomed out.
bool AnnotationCanvas::_ann_contains(const Annotation& ann, QPointF pos) const {
    const QString& tool = ann.tool;
    const QList<QPointF>& points = ann.points;
    // Width 6 gives 7. At zoom 0.5 the 8 screen pixels are 16 units and win; at zoom 2 they are 4
    // and lose.
    const double tolerance = std::max(ann.width / 2.0 + 4, 8.0 / _zoom);
    if (is_segment_kind(tool)) {
        if (points.size() < 2)
            return false;
        if (_point_to_segment_dist(pos, points.first(), points.last()) < tolerance + 4)
            return true;
        return tool == QLatin1String("arrowtext") && !ann.text.isEmpty() &&
               _arrowtext_label_rect(ann).contains(pos);
    }
    if (tool == QLatin1String("rect"))
        return points.size() >= 2 &&
               _point_near_rect_edge(pos, QRectF(points.first(), points.last()).normalized(),
                                     tolerance);
    if (tool == QLatin1String("ellipse"))
        return points.size() >= 2 &&
               _point_near_ellipse_edge(pos, QRectF(points.first(), points.last()).normalized(),
                                        tolerance);
    if (is_stroke_kind(tool)) {
        for (qsizetype i = 1; i < points.size(); ++i)
            if (_point_to_segment_dist(pos, points[i - 1], points[i]) < tolerance)
                return true;
        return false;
    }
    if (is_text_kind(tool))
        return _text_bounding_rect(ann).contains(pos);
    if (tool == QLatin1String("number"))
        return !points.isEmpty() &&
               QLineF(pos, points.first()).length() <= marker_radius(ann.width) + 4;
    if (tool == QLatin1String("blur"))
        return points.size() >= 2 &&
               QRectF(points.first(), points.last()).normalized().contains(pos);
    return false;
}

std::optional<QString> AnnotationCanvas::_handle_at(QPointF pos, const Annotation& ann) const {
    const double radius = HANDLE_HIT_RADIUS / _zoom;
    // The first handle within reach wins, not the nearest, so on a tiny box the order of
    // _get_handles decides.
    for (const Handle& handle : _get_handles(ann))
        if (QLineF(pos, handle.pos).length() <= radius)
            return handle.name;
    return std::nullopt;
}

void AnnotationCanvas::_update_hover_cursor(QPointF pos) {
    if (_is_valid_index(_selected_idx)) {
        if (const auto handle = _handle_at(pos, annotations[_selected_idx])) {
            if (*handle == QLatin1String("text_resize") || *handle == QLatin1String("tl") ||
                *handle == QLatin1String("br"))
                setCursor(Qt::SizeFDiagCursor);
            else if (*handle == QLatin1String("tr") || *handle == QLatin1String("bl"))
                setCursor(Qt::SizeBDiagCursor);
            else
                setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    if (_hit_test(pos) >= 0)
        setCursor(Qt::SizeAllCursor);
    else
        _update_cursor();
}

// A segment shorter than about 0.03 pixels counts as its first end.
double AnnotationCanvas::_point_to_segment_dist(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length_sq = QPointF::dotProduct(ab, ab);
    // This also keeps the division below away from zero.
    if (length_sq < 0.001)
        return QLineF(p, a).length();
    // t is how far along ab the projection of p falls; clamping holds it on the segment. For a (0,
    // 0), b (10, 0) and p (13, 4), t is 1.3, cut to 1, and the distance is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / length_sq, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

// Near the outline: inside the box grown by the tolerance but not inside the box shrunk by
// it; a box too small to shrink counts everywhere inside.
bool AnnotationCanvas::_point_near_rect_edge(QPointF p, const QRectF& rect, double tolerance) {
    const QRectF outer = rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const QRectF inner = rect.adjusted(tolerance, tolerance, -tolerance, -tolerance);
    if (!outer.contains(p))
        return false;
    // QRectF::contains reads a negative size as a flipped box, so an over-shrunk inner box would
    // act as a hole. A box 12 wide with tolerance 8 has an inner width of -4.
    if (inner.width() <= 0 || inner.height() <= 0)
        return true;
    return !inner.contains(p);
}

// Near the outline in the ellipse's own normalised radius, with a margin that widens for
// small ellipses (up to picking them anywhere inside).
bool AnnotationCanvas::_point_near_ellipse_edge(QPointF p, const QRectF& rect, double tolerance) {
    if (rect.width() < 1 || rect.height() < 1)
        return false;
    const QPointF c = rect.center();
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    const double d = std::hypot((p.x() - c.x()) / rx, (p.y() - c.y()) / ry);
    // d is 0 at the centre and 1 on the outline. With radii 100 and 50 and tolerance 7, 0.14 is
    // raised to 0.3, so d between 0.7 and 1.3 counts. With both radii 5, 1.4 is cut to 1.2 and
    // even the centre counts.
    const double margin = std::clamp(tolerance / std::min(rx, ry), 0.3, 1.2);
    return std::abs(d - 1) < margin;
}

} // namespace glimbrel::editor
