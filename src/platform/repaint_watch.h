// Telling when the desktop has been drawn again where windows left the screen, so that a
// grab waits only as long as the programs below (or the compositing manager) take.
#pragma once

#include "platform/screen_grab.h"

#include <memory>
#include <vector>

namespace glimbrel::platform {

class RepaintWatch {
  public:
    virtual ~RepaintWatch() = default;
    // Whether every area has been drawn since the watch began. Never blocks.
    virtual bool repainted() = 0;
};

// Starts watching `areas` (desktop coordinates, device pixels) once the windows that covered
// them are off the screen, after the server has handled their hiding: only drawing from then
// on counts. Nothing when the session cannot tell; the caller then waits a fixed time.
std::unique_ptr<RepaintWatch> watch_repaint(const std::vector<PixelRect>& areas);

} // namespace glimbrel::platform
