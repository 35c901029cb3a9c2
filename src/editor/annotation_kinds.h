// The annotation kinds as one table: what each kind is called, which family's geometry it
// shares, how it paints, picks and bounds itself, and what the toolbar shows for it. A new
// kind is one row here plus its painter.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

class QImage;
class QPainter;
class QPoint;
class QPixmap;

namespace glimbrel::editor {

struct Annotation;
class SpriteCache;

// In toolbar order; `none` stands for a name that is no kind.
enum class Kind {
    arrow,
    arrowtext,
    pen,
    rect,
    line,
    ellipse,
    marker,
    text,
    textbold,
    blur,
    crop,
    number,
    // Opaque boxes over found secrets: placed by the editor, never a tool of the bar.
    redaction,
    none
};

// Kinds that share geometry and resize handles: segments from the first to the last point,
// boxes spanned by the first and last point, freehand paths, texts anchored at a baseline,
// step markers at a centre, and effects that are never stored.
enum class Family { segment, box, path, text, marker, effect };

// What a painter may read besides the annotation: the blur sees the screenshot and what lies
// below it, the crop preview the screenshot's size and the zoom.
struct PaintScene {
    const QPixmap& screenshot;
    const std::vector<Annotation>& annotations;
    double zoom;
    // Where the blur takes the annotations below it from; null paints them afresh.
    SpriteCache* sprites = nullptr;
    // The screenshot with everything below the annotation painted, composed already; null
    // composes it from the screenshot and the annotations before it.
    const QImage* below = nullptr;
};

// Each painter paints one annotation in image coordinates and sets its own pen and brush;
// the caller sets antialiasing and any zoom scaling.
using Painter = void (*)(QPainter&, const Annotation&, const PaintScene&);
// Whether `pos` picks the annotation, `tolerance` image pixels around its strokes.
using HitTest = bool (*)(const Annotation&, QPointF pos, double tolerance);
// The selection frame; a null rectangle when there is nothing to bound.
using Bounds = QRectF (*)(const Annotation&);
// What a kind that reads the scene shows, as opaque pixels whose top-left corner goes to
// `origin`; null when it shows nothing.
using ScenePixels = QImage (*)(const Annotation&, const PaintScene&, QPoint& origin);
// The tool's icon on a 22 x 22 square.
using IconPainter = void (*)(QPainter&, const QColor&);

struct KindInfo {
    Kind id;
    const char* kind; // the annotation's `tool`
    Family family;
    const char* label;       // tooltip label
    const char* shortcut;    // tooltip badge and the editor window's key
    const char* description; // tooltip line under the label
    Painter paint;
    HitTest hit;
    Bounds bounds;
    IconPainter icon;
    // Paints from the scene (what lies below, the screenshot's size), not from the
    // annotation alone: never kept as a sprite.
    bool reads_scene = false;
    // Set for kinds that read the scene and are stored: their pixels can be kept while what
    // lies below them stays the same.
    ScenePixels scene_pixels = nullptr;
};

extern const std::array<KindInfo, 12> TOOLS;

// The row of the boxes that hide secrets; it lies outside TOOLS, which are the bar's tools.
extern const KindInfo REDACTION;

// The row of `kind`; `Kind::none` has a row that paints, picks and bounds nothing.
const KindInfo& kind_info(Kind kind);
// The kind called `name`, or `Kind::none`.
Kind kind_from_name(const QString& name);
QString kind_name(Kind kind);

inline Family family_of(Kind kind) {
    return kind_info(kind).family;
}
inline bool is_text_kind(Kind kind) {
    return family_of(kind) == Family::text;
}
inline bool is_text_kind(const QString& name) {
    return is_text_kind(kind_from_name(name));
}

} // namespace glimbrel::editor
