// What the toolbar offers: the colour palette and the tool buttons in bar order.
#pragma once

#include <QColor>

#include <array>

namespace glimbrel::editor {

struct ToolInfo {
    const char* kind;        // the annotation kind the tool draws
    const char* label;       // tooltip label
    const char* shortcut;    // tooltip badge; the editor window binds the key
    const char* description; // tooltip line under the label
};

inline constexpr std::array<ToolInfo, 12> TOOLS{{
    {"arrow", "Arrow", "A", "Draw arrows. Hold Shift for 45°. Hold Alt to draw from head to tail."},
    {"arrowtext", "Arrow + Text", "Shift+A",
     "Arrow with inline text label. Hold Shift for 45°. Hold Alt to draw from head to tail."},
    {"pen", "Pen", "P", "Freehand drawing. Hold Shift to lock to horizontal or vertical."},
    {"rect", "Rectangle", "R",
     "Draw rectangles. Hold Shift for square. Hold Ctrl for filled. Hold Alt to draw from "
     "center."},
    {"line", "Line", "L", "Draw straight lines. Hold Shift for 45°."},
    {"ellipse", "Ellipse", "E",
     "Draw ellipses. Hold Shift for circle. Hold Ctrl for filled. Hold Alt to draw from center."},
    {"marker", "Highlighter", "M", "Highlight areas. Hold Shift for straight lines."},
    {"text", "Text", "T", "Add text annotations with drop shadow."},
    {"textbold", "Bold Text", "Shift+T", "Add bold text annotations with drop shadow."},
    {"blur", "Blur", "B", "Pixelate sensitive information. Hold Shift for square."},
    {"crop", "Crop", "C", "Crop the screenshot to a region. Hold Shift for square."},
    {"number", "Numbering", "N", "Add numbered step markers."},
}};

// Popup grid: entry i sits at row i / 5, column i % 5. The first is the default colour.
inline const std::array<QColor, 10> COLORS{
    QColor(255, 59, 48),   QColor(0, 122, 255), QColor(255, 149, 0),  QColor(255, 255, 255),
    QColor(142, 142, 147), QColor(255, 45, 85), QColor(76, 217, 100), QColor(0, 199, 190),
    QColor(255, 204, 0),   QColor(99, 99, 102),
};

inline constexpr const char* TOOLBAR_BG = "#2a2a2a";
inline constexpr int TOOLBAR_HEIGHT = 44;

} // namespace glimbrel::editor
