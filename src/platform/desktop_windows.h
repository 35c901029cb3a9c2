// The other programs' windows on the desktop, as a capture sees them: where their frames
// lie, which one is on top, which one has the focus.
#pragma once

#include "platform/screen_grab.h"

#include <optional>
#include <string>
#include <vector>

namespace glimbrel::platform {

struct DesktopWindow {
    PixelRect frame; // desktop coordinates, device pixels, the window manager's frame included
    std::string title;
};

// The mapped top-level windows, topmost first. Empty where the session does not tell.
std::vector<DesktopWindow> desktop_windows();
// The window that has the keyboard focus; nothing when none does or the session does not tell.
std::optional<DesktopWindow> active_window();

} // namespace glimbrel::platform
