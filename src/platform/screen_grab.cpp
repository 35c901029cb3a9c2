/*
 * Cleans up a grabbed picture row by row: the monitors crossing a row become sorted column spans,
 * then one sweep makes covered pixels opaque and fills the gaps with black.
 */
#include "platform/screen_grab.h"

#include <algorithm>

namespace glimbrel::platform {

void keep_monitor_pixels(RawImage& image, const PixelRect& area,
                         const std::vector<PixelRect>& monitors) {
    std::vector<std::pair<int, int>> spans; // visible [begin, end) per row, reused
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.pixels + std::size_t(y) * image.stride);
        spans.clear();
        for (const auto& m : monitors) {
            const int desktop_y = area.y + y;
            if (desktop_y < m.y || desktop_y >= m.y + m.height)
                continue;
            const int begin = std::max(m.x - area.x, 0);
            const int end = std::min(m.x + m.width - area.x, image.width);
            if (begin < end)
                spans.emplace_back(begin, end);
        }
        // Sorted by begin, the spans let x mark where finished pixels end. In a row 100 wide,
        // [0,40) and [30,60) set alpha on 0 to 59, the overlap once, and 60 to 99 turn black.
        std::sort(spans.begin(), spans.end());
        int x = 0;
        for (const auto& [begin, end] : spans) {
            if (begin > x)
                std::fill(row + x, row + begin, 0xff000000u);
            for (int i = std::max(begin, x); i < end; ++i)
                row[i] |= 0xff000000u;
            x = std::max(x, end);
        }
        if (x < image.width)
            std::fill(row + x, row + image.width, 0xff000000u);
    }
}

} // namespace glimbrel::platform
