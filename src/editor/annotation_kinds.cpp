/*
 * Holds the table that ties each annotation kind to its name, family, texts, painter, hit test,
 * bounds and icon. Other code finds a row through kind_info and calls its function pointers, so
 * painting and picking need no switch over kinds. Names are translated to kinds and back from the
 * same rows.
 */
#include "editor/annotation_kinds.h"

#include "editor/annotation_geometry.h"
#include "editor/paint_effects.h"
#include "editor/paint_shapes.h"
#include "editor/paint_text.h"
#include "editor/tool_icon.h"

namespace glimbrel::editor {
namespace {

void paint_nothing(QPainter&, const Annotation&, const PaintScene&) {}

// Stands in for kinds without a row, so callers can use its functions without a check: it paints
// nothing, is never hit and has no bounds.
constexpr KindInfo NO_KIND{Kind::none,    "",          Family::effect, "",     "", "",
                           paint_nothing, hit_nothing, no_bounds,      nullptr};

} // namespace

// Rows must stand in the order of the Kind values, because kind_info uses the value as the index;
// a misplaced row would give a kind another's behaviour. Kind::marker is the highlighter, a path,
// while Family::marker belongs to Kind::number. Crop has a painter but no bounds or hit test, so
// it cannot be picked.
const std::array<KindInfo, 12> TOOLS{{
    {Kind::arrow, "arrow", Family::segment, "Arrow", "A",
     "Draw arrows. Hold Shift for 45°. Hold Alt to draw from head to tail.", paint_arrow,
     hit_segment, segment_bounds, icon_arrow},
    {Kind::arrowtext, "arrowtext", Family::segment, "Arrow + Text", "Shift+A",
     "Arrow with inline text label. Hold Shift for 45°. Hold Alt to draw from head to tail.",
     paint_arrow_text, hit_arrow_text, arrow_text_bounds, icon_arrow_text},
    {Kind::pen, "pen", Family::path, "Pen", "P",
     "Freehand drawing. Hold Shift to lock to horizontal or vertical.", paint_pen, hit_path,
     path_bounds, icon_pen},
    {Kind::rect, "rect", Family::box, "Rectangle", "R",
     "Draw rectangles. Hold Shift for square. Hold Ctrl for filled. Hold Alt to draw from "
     "center.",
     paint_rect, hit_rect, box_bounds, icon_rect},
    {Kind::line, "line", Family::segment, "Line", "L", "Draw straight lines. Hold Shift for 45°.",
     paint_line, hit_segment, segment_bounds, icon_line},
    {Kind::ellipse, "ellipse", Family::box, "Ellipse", "E",
     "Draw ellipses. Hold Shift for circle. Hold Ctrl for filled. Hold Alt to draw from center.",
     paint_ellipse, hit_ellipse, box_bounds, icon_ellipse},
    {Kind::marker, "marker", Family::path, "Highlighter", "M",
     "Highlight areas. Hold Shift for straight lines.", paint_highlighter, hit_path, path_bounds,
     icon_highlighter},
    {Kind::text, "text", Family::text, "Text", "T", "Add text annotations with drop shadow.",
     paint_text, hit_text, text_bounding_rect, icon_text},
    {Kind::textbold, "textbold", Family::text, "Bold Text", "Shift+T",
     "Add bold text annotations with drop shadow.", paint_text, hit_text, text_bounding_rect,
     icon_bold_text},
    {Kind::blur, "blur", Family::box, "Blur", "B",
     "Pixelate sensitive information. Hold Shift for square.", paint_blur, hit_inside_box,
     box_bounds, icon_blur, true, pixelated_area},
    {Kind::crop, "crop", Family::effect, "Crop", "C",
     "Crop the screenshot to a region. Hold Shift for square.", paint_crop_preview, hit_nothing,
     no_bounds, icon_crop, true},
    {Kind::number, "number", Family::marker, "Numbering", "N", "Add numbered step markers.",
     paint_step_marker, hit_marker, marker_bounds, icon_step_marker},
}};

// Kept outside TOOLS, so code that walks the table does not meet it; it has no shortcut and no
// icon. Both lookups below therefore name it explicitly.
const KindInfo REDACTION{
    Kind::redaction, "redaction",    Family::box, "Redaction", "", "Hides what lies below it.",
    paint_redaction, hit_inside_box, box_bounds,  nullptr};

const KindInfo& kind_info(Kind kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (kind == Kind::redaction)
        return REDACTION;
    // A value outside the table falls back to NO_KIND instead of reading past the end.
    return index < TOOLS.size() ? TOOLS[index] : NO_KIND;
}

// The match is exact, including case. An unknown name gives Kind::none rather than an error.
Kind kind_from_name(const QString& name) {
    for (const KindInfo& row : TOOLS)
        if (name == QLatin1String(row.kind))
            return row.id;
    return name == QLatin1String(REDACTION.kind) ? Kind::redaction : Kind::none;
}

QString kind_name(Kind kind) {
    return QString::fromLatin1(kind_info(kind).kind);
}

} // namespace glimbrel::editor
