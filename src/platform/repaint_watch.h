// Telling when the desktop has been drawn again where windows left the screen, so that a
// grab waits only as long as the programs below (or the compositing manager) take.
#pragma once

#include "platform/screen_grab.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace glimbrel::platform {

class RepaintWatch {
  public:
    virtual ~RepaintWatch() = default;
    // Notes `window` (its native id), shown or about to be, which covers `area` (desktop
    // coordinates, device pixels) and may leave the screen at any time from now on: drawing
    // there after the server has unmapped it counts, however soon after. A window already
    // unmapped is never seen to leave (the caller's time limit ends the wait). Returns the
    // number to ask `repainted` with.
    virtual std::size_t add(std::uintptr_t window, const PixelRect& area) = 0;
    // Whether the window is off the screen and its area has been drawn over since. Never
    // blocks for long; also reads what was reported meanwhile, so ask now and then.
    virtual bool repainted(std::size_t area) = 0;
};

// Nothing when the session cannot tell; the caller then waits a fixed time.
std::unique_ptr<RepaintWatch> watch_repaint();

} // namespace glimbrel::platform
