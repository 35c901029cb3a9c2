// The picture `known_window ... pattern` shows: neighbouring pixels all differ, so a shift
// or a scaling by any amount shows in a comparison. 0xRRGGBB at (x, y) of the window.
#pragma once

#include <cstdint>

namespace glimbrel::test {

inline std::uint32_t known_pattern_pixel(int x, int y) {
    return (std::uint32_t((x * 37) & 255) << 16) | (std::uint32_t((y * 59) & 255) << 8) |
           std::uint32_t(((x + 3 * y) * 23) & 255);
}

} // namespace glimbrel::test
