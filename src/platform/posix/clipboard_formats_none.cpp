#include "platform/clipboard_formats.h"

// X11 and Wayland programs ask for image/png by its MIME type.
namespace glimbrel::platform {

void offer_system_clipboard_formats() {}

} // namespace glimbrel::platform
