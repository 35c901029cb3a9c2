// The one icon of the tray, the application and every window.
#pragma once

#include <QIcon>
#include <QImage>

namespace glimbrel::widgets {

class SvgPicture;

// Rendered from glimbrel-icon.svg, or else glimbrel.ico, from beside the program (or
// share/glimbrel of its prefix, or the source tree's resources); otherwise a painted
// 32 x 32 picture. Made once; needs the application object.
QIcon get_app_icon();

// `svg` drawn into a transparent square of `size` pixels: the icon at run time, and the
// icon files the build makes.
QImage render_icon(const SvgPicture& svg, int size);

} // namespace glimbrel::widgets
