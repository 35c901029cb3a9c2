/*
 * Draws the toolbar's icons as vector strokes and text on a 22-unit square, and keeps the finished
 * ones for reuse. A request is looked up by kind, size and colour; on a miss the kind table
 * supplies the drawing function, which paints through a scaled painter onto a transparent pixmap.
 * The drawing functions set their own pen but do not restore the painter's state, so they count on
 * a fresh painter for each icon.
 */
#include "editor/tool_icon.h"

#include "editor/annotation_kinds.h"

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace glimbrel::editor {

namespace {

const QRectF WHOLE(0, 0, 22, 22);

void draw_centred_text(QPainter& p, const QRectF& box, const QString& text, int points, bool bold,
                       const QColor& color) {
    QFont font("Arial", points);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// The head is two strokes running back 5 units from the tip at (17, 5), one left and one down.
void icon_arrow(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawLine(QPointF(5, 17), QPointF(17, 5));
    p.drawLine(QPointF(17, 5), QPointF(12, 5));
    p.drawLine(QPointF(17, 5), QPointF(17, 10));
}

// The shaft is shorter than the plain arrow's, which leaves the lower left corner, x 2 to 13 and y
// 9 to 20, for the letter.
void icon_arrow_text(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1.8));
    p.drawLine(QPointF(7, 15), QPointF(17, 4));
    p.drawLine(QPointF(17, 4), QPointF(13, 4));
    p.drawLine(QPointF(17, 4), QPointF(17, 8));
    draw_centred_text(p, QRectF(2, 9, 11, 11), "T", 7, true, c);
}

void icon_line(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.5));
    p.drawLine(QPointF(3, 19), QPointF(19, 3));
}

// Sets no brush, so the shape is hollow only on a painter that has none yet.
void icon_rect(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawRect(QRectF(4, 5, 14, 12));
}

void icon_ellipse(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawEllipse(QRectF(4, 5, 14, 12));
}

void icon_pen(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    QPainterPath wave(QPointF(3, 14.2));
    // The first control point pulls the curve up and the second pulls it down, which gives the
    // wave.
    wave.cubicTo(QPointF(7.8, 3), QPointF(12.6, 19), QPointF(19, 7.8));
    p.drawPath(wave);
}

void icon_highlighter(QPainter& p, const QColor& c) {
    // Round caps add half the pen width, 2.5, beyond both ends: the stroke spans 1.5 to 20.5 and
    // still fits the square.
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 18), QPointF(18, 4));
}

void icon_text(QPainter& p, const QColor& c) {
    draw_centred_text(p, WHOLE, "Aa", 11, false, c);
}

void icon_bold_text(QPainter& p, const QColor& c) {
    draw_centred_text(p, WHOLE, "Aa", 11, true, c);
}

void icon_blur(QPainter& p, const QColor& c) {
    QColor fill = c;
    fill.setAlpha(50);
    p.setPen(QPen(c, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4, 4, 14, 14), 3, 3);
    p.setPen(QPen(c, 1));
    for (const double y : {8.0, 12.0, 16.0})
        p.drawLine(QPointF(7, y), QPointF(15, y));
}

// Two overlapping corners, whose strokes enclose the square from 7 to 15 on both axes.
void icon_crop(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawLine(QPointF(7, 3), QPointF(7, 15));
    p.drawLine(QPointF(3, 15), QPointF(15, 15));
    p.drawLine(QPointF(15, 7), QPointF(15, 19));
    p.drawLine(QPointF(7, 7), QPointF(19, 7));
}

void icon_step_marker(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1.5));
    p.setBrush(c);
    p.drawEllipse(QRectF(4, 4, 14, 14));
    // The digit has a fixed dark colour, since in `c` it would vanish into the disc.
    draw_centred_text(p, WHOLE, "1", 9, true, QColor(40, 40, 40));
}

namespace {

QIcon paint_tool_icon(const QString& kind, int size, const QColor& color) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The drawing functions keep their 22-unit coordinates at every size: at 44 the factor is 2,
    // and x = 17 lands on pixel 34.
    p.scale(size / 22.0, size / 22.0);
    // A kind without a drawing function leaves the pixmap transparent.
    if (const IconPainter icon = kind_info(kind_from_name(kind)).icon)
        icon(p, color);
    // The painter lets go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Made once for all editors: Qt's pixmap cache keeps the drawn sizes of every new icon, so
// fresh icons for each editor would pile up there for as long as the program runs.
QIcon _make_tool_icon(const QString& kind, int size, const QColor& color) {
    static QHash<QString, QIcon> made;
    // Pixmaps must not outlive the application object, but a static is destroyed only after main
    // returns. The routine empties the cache while the application shuts down; the static flag
    // registers it just once.
    static const bool cleared_on_exit = [] {
        qAddPostRoutine([] { made.clear(); });
        return true;
    }();
    Q_UNUSED(cleared_on_exit);
    // rgba() includes alpha, so colours differing only in opacity get separate icons. The default
    // size and colour end the key with "/22/4291348680".
    const QString key = kind + '/' + QString::number(size) + '/' + QString::number(color.rgba());
    auto found = made.constFind(key);
    if (found == made.cend())
        found = made.insert(key, paint_tool_icon(kind, size, color));
    return *found;
}

} // namespace glimbrel::editor
