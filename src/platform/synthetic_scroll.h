// Turning the mouse wheel over another program's window, for a capture that scrolls it.
#pragma once

#include "platform/native_window.h"

namespace glimbrel::platform {

// Whether the session lets the program scroll other windows (X11 with XTest; a Wayland
// compositor or a session without a display does not).
bool synthetic_scroll_available();
// Moves the pointer to `at` (desktop coordinates, device pixels) and turns the wheel
// `notches` notches down there. False when the session refused it.
bool scroll_down(PixelPoint at, int notches);

} // namespace glimbrel::platform
