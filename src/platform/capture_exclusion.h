// Keeping a window out of screen grabs while it stays on screen (where the system can).
#pragma once

#include <cstdint>
#include <optional>

namespace glimbrel::platform {

bool capture_exclusion_available();
// Excludes the window; gives its previous setting, to hand back to restore_capture_setting,
// or nothing when the window could not be excluded.
std::optional<unsigned> exclude_from_capture(std::uintptr_t window);
void restore_capture_setting(std::uintptr_t window, unsigned previous);

} // namespace glimbrel::platform
