// Grabbing the whole virtual desktop.
#pragma once

#include <QImage>

namespace glimbrel::capture {

// The whole virtual desktop (all monitors) in device pixels, 32 bits per pixel,
// device-pixel ratio 1.0, pixel (0, 0) at the desktop's top-left corner; black where no
// monitor shows. Falls back to the primary screen alone when the desktop cannot be read
// in one piece; throws std::runtime_error when nothing can be grabbed.
QImage capture_screen();

} // namespace glimbrel::capture
