// Grabbing the pixels of the desktop, in device pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace glimbrel::platform {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// 32 bits per pixel, bytes blue, green, red, 255 in memory, top row first.
struct RawImage {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    std::uint8_t* pixels = nullptr;
    std::shared_ptr<void> owner; // keeps `pixels` alive; may be released on any thread
};

// Thrown by a grab that the user cancelled at the desktop's own prompt: nothing to report.
class GrabCancelled : public std::runtime_error {
  public:
    GrabCancelled() : std::runtime_error("the screenshot was cancelled") {}
};

// Grabs `area` of the desktop (desktop coordinates, device pixels) with the current backend.
// Pixels that lie on none of the `monitors` are black. Nothing when the desktop cannot be read.
// A backend that asks a desktop service throws std::runtime_error with a message for the user
// when it gives no picture, or GrabCancelled.
std::optional<RawImage> grab_desktop(const PixelRect& area, const std::vector<PixelRect>& monitors);
// Lets go of the memory the backend keeps for the next grab (the next one is slower).
void release_grab_buffers();

// For backends: a grab of `area` leaves the fourth byte undefined and may read pixels that
// lie on none of the `monitors`; this sets the byte to 255 and paints those pixels black.
void keep_monitor_pixels(RawImage& image, const PixelRect& area,
                         const std::vector<PixelRect>& monitors);

} // namespace glimbrel::platform
