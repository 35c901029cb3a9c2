// What the toolbar offers: the colour palette, and the tool buttons in bar order (the rows of
// the kind table).
#pragma once

#include "editor/annotation_kinds.h"

#include <QColor>

#include <array>

namespace glimbrel::editor {

// Popup grid: entry i sits at row i / 5, column i % 5. The first is the default colour.
inline const std::array<QColor, 10> COLORS{
    QColor(255, 59, 48),   QColor(0, 122, 255), QColor(255, 149, 0),  QColor(255, 255, 255),
    QColor(142, 142, 147), QColor(255, 45, 85), QColor(76, 217, 100), QColor(0, 199, 190),
    QColor(255, 204, 0),   QColor(99, 99, 102),
};

inline constexpr const char* TOOLBAR_BG = "#2a2a2a";
inline constexpr int TOOLBAR_HEIGHT = 44;

} // namespace glimbrel::editor
