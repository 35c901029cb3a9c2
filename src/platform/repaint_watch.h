// Telling when the desktop has been drawn again where windows left the screen, so that a
// grab waits only as long as the programs below (or the compositing manager) take.
#pragma once

#include "platform/screen_grab.h"

#include <cstddef>
#include <memory>

namespace glimbrel::platform {

class RepaintWatch {
  public:
    virtual ~RepaintWatch() = default;
    // Notes `area` (desktop coordinates, device pixels) just before the window covering it
    // leaves the screen: drawing there from now on counts, even drawing done before the
    // caller asks. Returns the number to ask `repainted` with.
    virtual std::size_t add(const PixelRect& area) = 0;
    // Whether the area has been drawn over since it was added; asked once its window is
    // hidden. Never blocks for long.
    virtual bool repainted(std::size_t area) = 0;
};

// Nothing when the session cannot tell; the caller then waits a fixed time.
std::unique_ptr<RepaintWatch> watch_repaint();

} // namespace glimbrel::platform
