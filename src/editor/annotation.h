// One mark on a screenshot and the constants the editor shares. All geometry is in pixels of
// the screenshot; the zoom never touches it.
#pragma once

#include "editor/annotation_kinds.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <utility>

namespace glimbrel::editor {

// White rim on each side of a stroke, in image pixels.
inline constexpr int OUTLINE = 3;
// Stroke widths of the size slider; index 2 is the default.
inline constexpr std::array<int, 5> WIDTH_PRESETS = {2, 4, 6, 9, 14};
inline constexpr int DEFAULT_WIDTH = WIDTH_PRESETS[2];
// Font point size for each preset width.
inline constexpr std::array<std::pair<int, int>, 5> TEXT_SIZES = {
    {{2, 16}, {4, 22}, {6, 30}, {9, 40}, {14, 56}}};
inline const QColor DEFAULT_COLOR{255, 59, 48};
// Handle radii and the move threshold are in screen pixels.
inline constexpr int HANDLE_RADIUS = 5;
inline constexpr int HANDLE_HIT_RADIUS = 8;
inline constexpr int DRAG_THRESHOLD = 3;
inline constexpr double ZOOM_MIN = 0.1;
inline constexpr double ZOOM_MAX = 5.0;
inline constexpr double ZOOM_STEP = 1.15;

// The TEXT_SIZES entry of `width`, or `fallback` when the width is not a preset.
int text_size_for(int width, int fallback = 24);

struct Annotation {
    Annotation(Kind tool, QColor color, int width, QList<QPointF> points = {}, QString text = {},
               int font_size = 24, int number = 0, bool filled = false);
    // The kind is looked up once, here.
    Annotation(const QString& tool, QColor color, int width, QList<QPointF> points = {},
               QString text = {}, int font_size = 24, int number = 0, bool filled = false);

    const KindInfo& info() const { return kind_info(tool); }
    Family family() const { return info().family; }
    bool operator==(const Annotation&) const = default;

    Kind tool;
    QColor color;
    int width;
    QList<QPointF> points;
    QString text;
    int font_size;
    int number;
    bool filled;
};

} // namespace glimbrel::editor
