#include "editor/annotation.h"

namespace glimbrel::editor {

int text_size_for(int width, int fallback) {
    for (const auto& [preset, size] : TEXT_SIZES)
        if (preset == width)
            return size;
    return fallback;
}

bool is_text_kind(const QString& tool) {
    return tool == QLatin1String("text") || tool == QLatin1String("textbold");
}

bool is_box_kind(const QString& tool) {
    return tool == QLatin1String("rect") || tool == QLatin1String("ellipse") ||
           tool == QLatin1String("blur");
}

bool is_segment_kind(const QString& tool) {
    return tool == QLatin1String("arrow") || tool == QLatin1String("line") ||
           tool == QLatin1String("arrowtext");
}

bool is_stroke_kind(const QString& tool) {
    return tool == QLatin1String("pen") || tool == QLatin1String("marker");
}

Annotation::Annotation(QString tool, QColor color, int width, QList<QPointF> points, QString text,
                       int font_size, int number, bool filled)
    : tool(std::move(tool)), color(color), width(width), points(std::move(points)),
      text(std::move(text)), font_size(font_size), number(number), filled(filled) {}

} // namespace glimbrel::editor
