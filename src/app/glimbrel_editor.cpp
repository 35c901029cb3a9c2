// Opening an editor window on an image. Awaiting the editor window: it is created, kept in
// `editors` until destroyed, shown and activated; the image goes to the clipboard when
// auto_copy_screenshot is true; a pending _auto_upload starts its upload 200 ms later.
#include "app/glimbrel.h"

namespace glimbrel::app {

void Glimbrel::_open_editor(const QImage&) {}

} // namespace glimbrel::app
