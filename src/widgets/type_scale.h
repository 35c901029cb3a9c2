// The program's one type scale for window headings: the splash, the tutorial's pages and the
// self-host wizard's steps all head with the same face, size and weight.
#pragma once

#include <QFont>

namespace glimbrel::widgets {

// 22 pt bold in the interface face.
QFont window_heading_font();

} // namespace glimbrel::widgets
