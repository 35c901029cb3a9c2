/*
 * Builds the heading font anew on each call; Qt substitutes another face where the named one is
 * not installed.
 */
#include "widgets/type_scale.h"

namespace glimbrel::widgets {

QFont window_heading_font() {
    QFont font("Segoe UI");
    font.setPointSize(22);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace glimbrel::widgets
