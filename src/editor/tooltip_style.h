// The editor draws its own tooltips, so its windows hide Qt's. Elsewhere (the tray icon)
// Qt's tooltips keep their look: on X11 they are opaque windows, and a transparent one
// shows as an empty black bar.
#pragma once

namespace glimbrel::editor {

// The window opacity needs a compositing manager; without one the transparent text keeps
// the bar empty.
inline constexpr const char* TOOLTIP_STYLE =
    "glimbrel--editor--EditorWindow QToolTip { background: transparent; border: none;"
    " color: transparent; opacity: 0; }";

} // namespace glimbrel::editor
