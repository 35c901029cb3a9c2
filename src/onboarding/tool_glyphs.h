// The small tool pictures of the tutorial's toolbar illustration.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <array>

namespace glimbrel::onboarding {

using ToolGlyph = void (*)(QPainter&, const QRectF&, const QColor&);

// In the order the illustration shows them: arrow, pen, rectangle, line, ellipse, marker,
// text, blur, crop, number. Each paints into its square.
extern const std::array<ToolGlyph, 10> TOOL_GLYPHS;
inline constexpr int HIGHLIGHTED_GLYPH = 3; // the line

} // namespace glimbrel::onboarding
