// Geometry of annotations in image coordinates: selection frames, resize handles and the
// distance rules that picking uses. A null rectangle means there is nothing to bound.
#pragma once

#include "editor/annotation.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace glimbrel::editor {

// A resize handle of a selected annotation.
struct Handle {
    QString name;
    QPointF pos;
};

// The box spanned by the first and last point, whichever corners they are.
QRectF spanned_rect(const Annotation& ann);
QRectF polyline_bounds(const QList<QPointF>& points);
// The frame around a "text" or "textbold" annotation's lines.
QRectF text_bounding_rect(const Annotation& ann);
// The frame around an arrow's label; null without a label.
QRectF arrow_label_rect(const Annotation& ann);
// The selection frame of any kind.
QRectF bounding_rect(const Annotation& ann);
// Everything painting `ann` may touch: its frame grown by the widest rim, arrow head,
// highlighter stroke or shadow any kind paints around it.
QRectF painted_rect(const Annotation& ann);

// Chosen by family: segment ends, box corners, a text's size grip.
std::vector<Handle> handles_of(const Annotation& ann);
// The first handle within `radius` image pixels of `pos`.
std::optional<QString> handle_at(const Annotation& ann, QPointF pos, double radius);

// Pick tolerance around strokes: never below 8 screen pixels, so thin strokes stay easy to
// pick when zoomed out.
double pick_tolerance(const Annotation& ann, double zoom);
bool picks(const Annotation& ann, QPointF pos, double zoom);
// The topmost annotation picked at `pos`, or -1.
int topmost_at(const std::vector<Annotation>& annotations, QPointF pos, double zoom);

double point_to_segment_dist(QPointF p, QPointF a, QPointF b);
bool point_near_rect_edge(QPointF p, const QRectF& rect, double tolerance);
bool point_near_ellipse_edge(QPointF p, const QRectF& rect, double tolerance);

// Bounds and hit tests of the table's rows, by family or kind.
QRectF segment_bounds(const Annotation& ann);
QRectF arrow_text_bounds(const Annotation& ann);
QRectF box_bounds(const Annotation& ann);
QRectF path_bounds(const Annotation& ann);
QRectF marker_bounds(const Annotation& ann);
QRectF no_bounds(const Annotation& ann);
bool hit_segment(const Annotation& ann, QPointF pos, double tolerance);
bool hit_arrow_text(const Annotation& ann, QPointF pos, double tolerance);
bool hit_rect(const Annotation& ann, QPointF pos, double tolerance);
bool hit_ellipse(const Annotation& ann, QPointF pos, double tolerance);
bool hit_inside_box(const Annotation& ann, QPointF pos, double tolerance);
bool hit_path(const Annotation& ann, QPointF pos, double tolerance);
bool hit_text(const Annotation& ann, QPointF pos, double tolerance);
bool hit_marker(const Annotation& ann, QPointF pos, double tolerance);
bool hit_nothing(const Annotation& ann, QPointF pos, double tolerance);

} // namespace glimbrel::editor
