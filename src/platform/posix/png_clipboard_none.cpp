#include "platform/png_clipboard.h"

namespace glimbrel::platform {

// X11 programs ask for image/png itself.
QStringList png_clipboard_formats() {
    return {};
}

} // namespace glimbrel::platform
