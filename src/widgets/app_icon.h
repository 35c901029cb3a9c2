// The one icon of the tray, the application and every window.
#pragma once

#include <QIcon>

namespace glimbrel::widgets {

// Rendered from glimbrel-icon.svg, or else glimbrel.ico, from beside the program (or
// share/glimbrel of its prefix, or the source tree's resources); otherwise a painted
// 32 x 32 picture. Made once; needs the application object.
QIcon get_app_icon();

} // namespace glimbrel::widgets
