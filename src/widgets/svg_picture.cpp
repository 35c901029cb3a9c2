/*
 * Holds what both drawing back ends of SvgPicture share.
 */
#include "widgets/svg_picture.h"

namespace glimbrel::widgets {

QString prerendered_path(const QString& svg_path) {
    return svg_path + ".png";
}

// The delegated constructor runs first and creates the data that load fills.
SvgPicture::SvgPicture(const QString& svg_path) : SvgPicture() {
    load(svg_path);
}

} // namespace glimbrel::widgets
