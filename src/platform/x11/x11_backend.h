// The backend of an X11 session, working on the toolkit's xcb connection.
#pragma once

#include "platform/backend.h"

namespace glimbrel::platform {

// Nothing without a connection. Key presses of the hotkeys arrive on the connection's
// event queue, so it is the toolkit's own one.
std::unique_ptr<Backend> make_x11_backend(void* native_display);

} // namespace glimbrel::platform
