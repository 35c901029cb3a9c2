// Text from outside (a path, a version, a server's words) shown in a window of fixed width.
#pragma once

#include <QString>

namespace glimbrel::widgets {

// Longest line a message box or heading shows before it is cut.
inline constexpr int MAX_SHOWN_LINE = 160;

// `text` with every line longer than `max_chars` cut in the middle to that length, with "…"
// where the cut is: both ends of a path or version stay readable, and no line stretches a
// window across the screen. Keep the full text in the log.
QString elide_long_lines(const QString& text, int max_chars = MAX_SHOWN_LINE);

} // namespace glimbrel::widgets
