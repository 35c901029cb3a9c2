// Pictures of the desktop through the portal's Screenshot interface: the portal writes a
// file and names it; the file is read, and deleted when it was left in a temporary folder.
#pragma once

#include "platform/screen_grab.h"

#include <optional>
#include <vector>

namespace glimbrel::platform::wayland {

class PortalScreenshot {
  public:
    // Throws std::runtime_error with a message for the user when no picture came, and
    // GrabCancelled when the user cancelled the desktop's prompt.
    RawImage grab(const PixelRect& area, const std::vector<PixelRect>& monitors);

  private:
    // Set once the desktop refused a picture without asking the user (GNOME does until
    // the user allowed it): every later request asks.
    bool interactive_ = false;
};

// Whether a portal on the session bus offers screenshots.
bool screenshot_portal_offered();

} // namespace glimbrel::platform::wayland
