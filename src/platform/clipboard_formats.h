// The system's own clipboard names for what the toolkit offers under MIME types.
#pragma once

namespace glimbrel::platform {

// From now on a PNG the program puts on the clipboard (image/png) is also offered, and one
// that other programs put there is also read, under the system's own PNG format where it
// has one: Windows' registered "PNG", the one office programs and browsers look for beside
// the bitmap. Elsewhere the MIME type is the system's name and nothing changes. Call once,
// after the application object exists.
void offer_system_clipboard_formats();

} // namespace glimbrel::platform
