// Where the toolkit meets the plain platform interfaces.
#pragma once

#include "platform/screen_grab.h"

#include <QImage>

namespace glimbrel::platform {

// The toolkit's display connection (the xcb connection on X11), or null, e.g. on the
// offscreen platform.
void* native_display();

// Wraps the grabbed pixels without copying them; the image keeps them alive.
// Device-pixel ratio 1.0.
QImage to_qimage(RawImage raw);

} // namespace glimbrel::platform
