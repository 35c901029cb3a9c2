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

} // namespace glimbrel::platform
