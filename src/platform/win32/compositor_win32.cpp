#include "platform/compositor.h"

namespace glimbrel::platform {

// Since Windows 8 the desktop window manager always composes; it cannot be turned off.
bool compositing_active(void*) {
    return true;
}

} // namespace glimbrel::platform
