// The backend this process runs on.
#pragma once

#include "platform/backend.h"

namespace glimbrel::platform {

// Chosen on first use from the toolkit's display connection and BACKEND_VARIABLE, and kept
// for the life of the process; the application object must exist by then. The free
// functions of hotkeys.h, screen_grab.h, native_window.h and capture_exclusion.h go to it.
const BackendChoice& current_backend();

} // namespace glimbrel::platform
