// The backend for sessions the program has no backend for (or when a test asks for it):
// every grab and hotkey reports "unavailable", and the program keeps running without them.
#pragma once

#include "platform/backend.h"

namespace glimbrel::platform {

std::unique_ptr<Backend> make_null_backend();
// Hotkeys that are never available, for backends whose session offers none.
std::unique_ptr<GlobalHotkeys> make_no_hotkeys();

} // namespace glimbrel::platform
