// Facts about the program's own top-level windows that the toolkit keeps to itself.
#pragma once

#include <cstdint>
#include <optional>

namespace glimbrel::platform {

struct PixelPoint {
    int x = 0;
    int y = 0;
};

// Where the window's top-left corner lies on the desktop, in device pixels.
std::optional<PixelPoint> native_window_origin(std::uintptr_t window);

// Makes the window the foreground window although another program holds the foreground,
// and frees the cursor from a clip that a full-screen program left behind. Where the
// toolkit's activation is enough (X11) this does nothing.
void force_foreground(std::uintptr_t window);

// Shows a window that was hidden again without activating it and repaints it at once,
// frame and child windows included. Does nothing where the toolkit's show does that.
void show_without_activating(std::uintptr_t window);

} // namespace glimbrel::platform
