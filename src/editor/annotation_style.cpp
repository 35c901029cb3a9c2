/*
 * Derives fonts, a label anchor, a marker radius and text extents from annotation values; both
 * per-annotation fonts come from one builder.
 */
#include "editor/annotation_style.h"

#include <QStringList>

#include <algorithm>

namespace glimbrel::editor {

QFont annotation_font(int point_size, bool bold) {
    QFont font(QStringLiteral("Arial"));
    // Qt rejects point sizes of zero or less, so 0 becomes 1.
    font.setPointSize(std::max(1, point_size));
    font.setBold(bold);
    return font;
}

QFont text_font(const Annotation& ann) {
    return annotation_font(ann.font_size, ann.tool == Kind::textbold);
}

QFont arrow_label_font(const Annotation& ann) {
    const int size = ann.font_size != 0 ? ann.font_size : text_size_for(ann.width, 22);
    return annotation_font(size, false);
}

QPointF arrow_label_anchor(const Annotation& ann) {
    // Needs at least one point; y grows downward, so -2 lifts the baseline.
    return ann.points.first() + QPointF(4, -2);
}

double marker_radius(int width) {
    // Widths up to 4 give 14; 5 gives 15.
    return std::max(14, 3 * width);
}

TextExtent text_extent(const QFontMetricsF& metrics, const QString& text) {
    // Empty parts are kept: "a\n" counts as two lines, empty text as one of zero width.
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return {widest, std::max(1, static_cast<int>(lines.size()))};
}

} // namespace glimbrel::editor
