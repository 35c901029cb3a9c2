// The backend of a Windows desktop session.
#pragma once

#include "platform/backend.h"

namespace glimbrel::platform {

// Nothing when the session shows no monitor (a service's window station). The toolkit's
// display connection plays no part: hotkeys and grabs go through the window system itself.
std::unique_ptr<Backend> make_win32_backend(void* native_display);

} // namespace glimbrel::platform
