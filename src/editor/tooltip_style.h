// The editor draws its own tooltips, so the application hides Qt's everywhere.
#pragma once

namespace glimbrel::editor {

inline constexpr const char* TOOLTIP_STYLE =
    "QToolTip { background: transparent; border: none; color: transparent; }";

} // namespace glimbrel::editor
