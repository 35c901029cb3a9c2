// Pictures of text drawn by the tests, so that the expected words and where they sit are
// known exactly.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <vector>

namespace glimbrel::test {

struct TextPicture {
    QImage image;
    QStringList lines;
    // Where each drawn line's ink may fall, one rectangle per line.
    std::vector<QRect> line_boxes;
    QFont font;
    QPoint origin;
    int line_height = 0;

    // Where `part` of line `line` was drawn: its advance and the line's full height.
    QRect box_of(int line, const QString& part) const {
        const QFontMetrics metrics(font);
        const qsizetype at = lines[line].indexOf(part);
        const int left = origin.x() + metrics.horizontalAdvance(lines[line].left(at));
        return QRect(left, origin.y() + line * line_height, metrics.horizontalAdvance(part),
                     metrics.height());
    }
};

struct Theme {
    QColor ground;
    QColor ink;
};
inline const Theme LIGHT{QColor(250, 250, 250), QColor(30, 30, 30)};
inline const Theme DARK{QColor(30, 32, 36), QColor(220, 220, 220)};

// `lines` in `family` at `pixel_size`, one line every 1.5 font heights, on a picture with a
// margin around the text (or `size` when given).
inline TextPicture draw_text(const QStringList& lines, const QString& family, int pixel_size,
                             const Theme& theme, QSize size = {}) {
    TextPicture picture;
    picture.lines = lines;
    picture.font = QFont(family);
    picture.font.setPixelSize(pixel_size);
    picture.font.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    const QFontMetrics metrics(picture.font);
    picture.line_height = metrics.height() * 3 / 2;
    picture.origin = QPoint(24, 20);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    if (size.isEmpty())
        size = QSize(width + 48, int(lines.size()) * picture.line_height + 40);
    picture.image = QImage(size, QImage::Format_RGB32);
    picture.image.fill(theme.ground);
    QPainter painter(&picture.image);
    painter.setFont(picture.font);
    painter.setPen(theme.ink);
    for (int i = 0; i < lines.size(); ++i) {
        const QRect box(picture.origin.x(), picture.origin.y() + i * picture.line_height,
                        metrics.horizontalAdvance(lines[i]), metrics.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        picture.line_boxes.push_back(box);
    }
    return picture;
}

// Levenshtein distance of `read` from `expected` over the expected length.
inline double character_error_rate(const QString& expected, const QString& read) {
    std::vector<int> row(read.size() + 1);
    for (qsizetype j = 0; j <= read.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= read.size(); ++j) {
            const int above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (expected[i - 1] == read[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return expected.isEmpty() ? 0.0 : double(row[read.size()]) / double(expected.size());
}

} // namespace glimbrel::test
