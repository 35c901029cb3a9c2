#include "platform/png_clipboard.h"

namespace glimbrel::platform {

// Windows programs read PNG from the registered clipboard format "PNG"; the toolkit offers
// image/png under that MIME name only.
QStringList png_clipboard_formats() {
    return {QStringLiteral("application/x-qt-windows-mime;value=\"PNG\"")};
}

} // namespace glimbrel::platform
