// The capture modes. Awaiting the capture module: each runs the capture procedure (grab the
// desktop, show the region selector, hand the image to _open_editor).
#include "app/glimbrel.h"

namespace glimbrel::app {

void Glimbrel::capture_region() {}

void Glimbrel::capture_fullscreen() {}

void Glimbrel::capture_upload_region() {}

void Glimbrel::_capture_previous_area() {}

} // namespace glimbrel::app
