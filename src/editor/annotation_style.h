// Fonts, anchors and sizes that painting and the geometry of picking must agree on.
#pragma once

#include "editor/annotation.h"

#include <QFont>
#include <QFontMetricsF>

namespace glimbrel::editor {

// "Arial" at `point_size` (at least 1), the face of annotation text and step markers.
QFont annotation_font(int point_size, bool bold);

// The font of a "text" or "textbold" annotation.
QFont text_font(const Annotation& ann);

// The font of an arrow label: its own size, or its width's text size when that is 0.
QFont arrow_label_font(const Annotation& ann);

// First baseline of an arrow label: just above and right of the tail.
QPointF arrow_label_anchor(const Annotation& ann);

// Radius of a step marker of `width`.
double marker_radius(int width);

// Widest advance among the lines of `text` and the number of lines (at least 1).
struct TextExtent {
    double widest;
    int lines;
};
TextExtent text_extent(const QFontMetricsF& metrics, const QString& text);

} // namespace glimbrel::editor
