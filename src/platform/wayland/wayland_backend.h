// The backend of a Wayland session: pictures and global shortcuts come from the desktop
// portal on the session bus, since Wayland lets no program read the screen or grab keys.
#pragma once

#include "platform/backend.h"

namespace glimbrel::platform {

// Nothing unless the session is a Wayland one (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE
// "wayland"), whatever the toolkit's own display is (its X11 platform runs through Xwayland).
std::unique_ptr<Backend> make_wayland_backend(void* native_display);

} // namespace glimbrel::platform
