/*
 * Works out where annotations lie and whether a point picks them. The general entry points
 * (bounding_rect, picks) go through the kind's table row, whose function pointers lead back to the
 * bounds and hit functions here; handles_of goes by family instead. topmost_at asks picks for each
 * annotation, and picks hands the row's hit test a tolerance already converted to image pixels.
 * Annotations with too few points yield a null rectangle, no handle and no hit.
 */
#include "editor/annotation_geometry.h"

#include "editor/annotation_style.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {
namespace {

QRectF grown(const QRectF& rect, double by) {
    return rect.adjusted(-by, -by, by, by);
}

// How far a stroke reaches from its centre line, white rim included: 3 + 3 = 6 for width 6.
double rim(const Annotation& ann) {
    return ann.width / 2.0 + OUTLINE;
}

} // namespace

// Needs at least one point, as first() and last() may not be called on an empty list; the callers
// here check for two.
QRectF spanned_rect(const Annotation& ann) {
    return QRectF(ann.points.first(), ann.points.last()).normalized();
}

QRectF polyline_bounds(const QList<QPointF>& points) {
    if (points.isEmpty())
        return {};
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

// The first point is the left end of the first line's baseline, so the frame starts one ascent
// above it, with 4 pixels of padding on every side.
QRectF text_bounding_rect(const Annotation& ann) {
    if (!is_text_kind(ann.tool) || ann.text.isEmpty() || ann.points.isEmpty())
        return {};
    const QFontMetricsF metrics(text_font(ann));
    const TextExtent extent = text_extent(metrics, ann.text);
    const QPointF base = ann.points.first();
    return {base.x() - 4, base.y() - metrics.ascent() - 4, extent.widest + 8,
            metrics.lineSpacing() * extent.lines + 8};
}

QRectF arrow_label_rect(const Annotation& ann) {
    if (ann.text.isEmpty() || ann.points.size() < 2)
        return {};
    const QFontMetricsF metrics(arrow_label_font(ann));
    const TextExtent extent = text_extent(metrics, ann.text);
    const QPointF anchor = arrow_label_anchor(ann);
    return {anchor.x() - 3, anchor.y() - metrics.ascent() - 3, extent.widest + 6,
            metrics.lineSpacing() * extent.lines + 6};
}

QRectF bounding_rect(const Annotation& ann) {
    return ann.info().bounds(ann);
}

// A null frame stays null; growing it would turn "nothing to bound" into a real area at the
// origin. Width 6 adds 12 + 6 + 6 = 24 pixels on each side.
QRectF painted_rect(const Annotation& ann) {
    const QRectF frame = bounding_rect(ann);
    return frame.isNull() ? frame : grown(frame, 2.0 * ann.width + 2 * OUTLINE + 6);
}

// Only the two ends count. The margin also gives a level or upright line a frame with an area: 28
// pixels high for a level one of width 6.
QRectF segment_bounds(const Annotation& ann) {
    if (ann.points.size() < 2)
        return {};
    return grown(polyline_bounds({ann.points.first(), ann.points.last()}), rim(ann) + 8);
}

QRectF arrow_text_bounds(const Annotation& ann) {
    const QRectF frame = segment_bounds(ann);
    const QRectF label = arrow_label_rect(ann);
    return label.isNull() ? frame : frame.united(label);
}

QRectF box_bounds(const Annotation& ann) {
    if (ann.points.size() < 2)
        return {};
    return grown(spanned_rect(ann), rim(ann) + 2);
}

QRectF path_bounds(const Annotation& ann) {
    if (ann.points.size() < 2)
        return {};
    return grown(polyline_bounds(ann.points), rim(ann) + 2);
}

QRectF marker_bounds(const Annotation& ann) {
    if (ann.points.isEmpty())
        return {};
    const double half = marker_radius(ann.width) + OUTLINE + 2;
    const QPointF c = ann.points.first();
    return {c.x() - half, c.y() - half, 2 * half, 2 * half};
}

QRectF no_bounds(const Annotation&) {
    return {};
}

// Box handles are named after the normalised box, so "tl" is the upper left corner even when the
// box was drawn from the lower right and that corner is the last point.
std::vector<Handle> handles_of(const Annotation& ann) {
    switch (ann.family()) {
    case Family::segment:
        if (ann.points.size() >= 2)
            return {{QStringLiteral("start"), ann.points.first()},
                    {QStringLiteral("end"), ann.points.last()}};
        break;
    case Family::box:
        if (ann.points.size() >= 2) {
            const QRectF box = spanned_rect(ann);
            return {{QStringLiteral("tl"), box.topLeft()},
                    {QStringLiteral("tr"), box.topRight()},
                    {QStringLiteral("bl"), box.bottomLeft()},
                    {QStringLiteral("br"), box.bottomRight()}};
        }
        break;
    case Family::text:
        if (const QRectF box = text_bounding_rect(ann); !box.isNull())
            return {{QStringLiteral("text_resize"), box.bottomRight()}};
        break;
    case Family::path:
    case Family::marker:
    case Family::effect:
        break;
    }
    return {};
}

// The first match wins, not the nearest: on a box smaller than the radius, "tl" hides the other
// corners.
std::optional<QString> handle_at(const Annotation& ann, QPointF pos, double radius) {
    for (const Handle& handle : handles_of(ann))
        if (QLineF(pos, handle.pos).length() <= radius)
            return handle.name;
    return std::nullopt;
}

// Dividing by the zoom turns screen pixels into image pixels. For width 6 the result is 8 at zoom
// 1 and 16 at zoom 0.5; at zoom 5 the stroke's own 7 takes over.
double pick_tolerance(const Annotation& ann, double zoom) {
    return std::max(ann.width / 2.0 + 4, 8.0 / zoom);
}

bool picks(const Annotation& ann, QPointF pos, double zoom) {
    return ann.info().hit(ann, pos, pick_tolerance(ann, zoom));
}

// Later entries count as lying on top, hence the walk from the end. The size is cast before 1 is
// subtracted, so an empty list starts at -1 and skips the loop.
int topmost_at(const std::vector<Annotation>& annotations, QPointF pos, double zoom) {
    for (int i = static_cast<int>(annotations.size()) - 1; i >= 0; --i)
        if (picks(annotations[i], pos, zoom))
            return i;
    return -1;
}

bool hit_segment(const Annotation& ann, QPointF pos, double tolerance) {
    return ann.points.size() >= 2 &&
           point_to_segment_dist(pos, ann.points.first(), ann.points.last()) < tolerance + 4;
}

bool hit_arrow_text(const Annotation& ann, QPointF pos, double tolerance) {
    if (ann.points.size() < 2)
        return false;
    // The label is tested without tolerance, and only when there is text.
    return hit_segment(ann, pos, tolerance) ||
           (!ann.text.isEmpty() && arrow_label_rect(ann).contains(pos));
}

// A filled shape is picked wherever it covers the picture, an outline only near its edge.
bool hit_rect(const Annotation& ann, QPointF pos, double tolerance) {
    if (ann.points.size() < 2)
        return false;
    const QRectF box = spanned_rect(ann);
    return (ann.filled && box.contains(pos)) || point_near_rect_edge(pos, box, tolerance);
}

bool hit_ellipse(const Annotation& ann, QPointF pos, double tolerance) {
    if (ann.points.size() < 2)
        return false;
    const QRectF box = spanned_rect(ann);
    // The size check keeps the division below from dividing by zero. In a 40 x 20 box the offset
    // (10, 5) gives about 0.71, inside; the box's corner (20, 10) gives 1.41, outside.
    if (ann.filled && box.width() > 0 && box.height() > 0) {
        const QPointF off = pos - box.center();
        if (std::hypot(off.x() / (box.width() / 2), off.y() / (box.height() / 2)) <= 1)
            return true;
    }
    return point_near_ellipse_edge(pos, box, tolerance);
}

// Picked anywhere in the box whether `filled` is set or not, since these kinds cover their whole
// area.
bool hit_inside_box(const Annotation& ann, QPointF pos, double) {
    return ann.points.size() >= 2 && spanned_rect(ann).contains(pos);
}

// Starting at 1 pairs each point with the one before it, so a path of one point or none is never
// hit.
bool hit_path(const Annotation& ann, QPointF pos, double tolerance) {
    const QList<QPointF>& points = ann.points;
    for (qsizetype i = 1; i < points.size(); ++i)
        if (point_to_segment_dist(pos, points[i - 1], points[i]) < tolerance)
            return true;
    return false;
}

// Needs no check of its own: the null frame of an empty text contains no point.
bool hit_text(const Annotation& ann, QPointF pos, double) {
    return text_bounding_rect(ann).contains(pos);
}

bool hit_marker(const Annotation& ann, QPointF pos, double) {
    return !ann.points.isEmpty() &&
           QLineF(pos, ann.points.first()).length() <= marker_radius(ann.width) + 4;
}

bool hit_nothing(const Annotation&, QPointF, double) {
    return false;
}

// A segment shorter than about 0.03 pixels counts as its first end.
double point_to_segment_dist(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length_sq = QPointF::dotProduct(ab, ab);
    if (length_sq < 0.001)
        return QLineF(p, a).length();
    // Clamping keeps the nearest point on the segment. For (0, 0) to (10, 0) and p (13, 4), t goes
    // from 1.3 to 1 and the distance is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / length_sq, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

// Near the outline: inside the box grown by the tolerance but not inside the box shrunk by
// it; a box too small to shrink counts everywhere inside.
bool point_near_rect_edge(QPointF p, const QRectF& rect, double tolerance) {
    const QRectF outer = rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const QRectF inner = rect.adjusted(tolerance, tolerance, -tolerance, -tolerance);
    if (!outer.contains(p))
        return false;
    // Must come before the inner test, because contains() accepts rectangles of negative size. A
    // 10 x 10 box with tolerance 8 shrinks to width -6, which would be read as 2 to 8 and make the
    // middle miss.
    if (inner.width() <= 0 || inner.height() <= 0)
        return true;
    return !inner.contains(p);
}

// Near the outline in the ellipse's own normalised radius, with a margin that widens for
// small ellipses (up to picking them anywhere inside).
bool point_near_ellipse_edge(QPointF p, const QRectF& rect, double tolerance) {
    // Also keeps the radii below from being zero.
    if (rect.width() < 1 || rect.height() < 1)
        return false;
    const QPointF c = rect.center();
    const double rx = rect.width() / 2, ry = rect.height() / 2;
    const double d = std::hypot((p.x() - c.x()) / rx, (p.y() - c.y()) / ry);
    // With tolerance 8 and a smaller radius of 50, 0.16 is raised to 0.3. With radius 5, 1.6 is
    // cut to 1.2, which still takes in the centre, where d is 0 and differs from 1 by only 1.
    const double margin = std::clamp(tolerance / std::min(rx, ry), 0.3, 1.2);
    return std::abs(d - 1) < margin;
}

} // namespace glimbrel::editor
