/*
 * Picks font sizes for stroke widths and builds annotations. The constructor that takes a tool
 * name delegates to the other one, so an unknown name yields Kind::none with the remaining fields
 * kept.
 */
#include "editor/annotation.h"

namespace glimbrel::editor {

// Matches exact presets without interpolating: 6 gives 30, 5 gives the fallback.
int text_size_for(int width, int fallback) {
    for (const auto& [preset, size] : TEXT_SIZES)
        if (preset == width)
            return size;
    return fallback;
}

Annotation::Annotation(Kind tool, QColor color, int width, QList<QPointF> points, QString text,
                       int font_size, int number, bool filled)
    : tool(tool), color(color), width(width), points(std::move(points)), text(std::move(text)),
      font_size(font_size), number(number), filled(filled) {}

Annotation::Annotation(const QString& tool, QColor color, int width, QList<QPointF> points,
                       QString text, int font_size, int number, bool filled)
    : Annotation(kind_from_name(tool), color, width, std::move(points), std::move(text), font_size,
                 number, filled) {}

} // namespace glimbrel::editor
