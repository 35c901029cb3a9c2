// X11 has no way to keep a mapped window out of another client's (or its own) grab of the
// root window: the program hides its windows instead.
#include "platform/capture_exclusion.h"

namespace glimbrel::platform {

bool capture_exclusion_available() {
    return false;
}

std::optional<unsigned> exclude_from_capture(std::uintptr_t) {
    return std::nullopt;
}

void restore_capture_setting(std::uintptr_t, unsigned) {}

} // namespace glimbrel::platform
