/*
 * Splits the text at newlines, shortens each overlong line around its middle and joins the lines
 * again.
 */
#include "widgets/elided_text.h"

#include <QStringList>

namespace glimbrel::widgets {

QString elide_long_lines(const QString& text, int max_chars) {
    QStringList lines = text.split('\n');
    // One place goes to the ellipsis: of 160, 159 are kept, 80 at the left and 79 at the right.
    const int kept = std::max(max_chars - 1, 2);
    for (QString& line : lines)
        if (line.size() > max_chars)
            line = line.left(kept - kept / 2) + QChar(0x2026) + line.right(kept / 2);
    return lines.join('\n');
}

} // namespace glimbrel::widgets
