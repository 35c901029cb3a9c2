/*
 * Paints a title and one row per shortcut, each description starting just after its key cap.
 * sizeHint and paintEvent share the row height, so the fixed vertical size grows with the rows.
 */
#include "onboarding/shortcut_group.h"

#include "onboarding/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace glimbrel::onboarding {
namespace {

constexpr int FIRST_ROW_Y = 36;
constexpr int ROW_HEIGHT = 26;

} // namespace

ShortcutGroup::ShortcutGroup(const QString& title, const QList<Shortcut>& shortcuts,
                             QWidget* parent)
    : QWidget(parent), _title(title), _shortcuts(shortcuts) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ShortcutGroup::sizeHint() const {
    // Three rows give 28 + 78 + 12 = 118; the last row's baseline is then 36 + 52 = 88 and its cap
    // ends at 98, inside the widget.
    return {400, 28 + ROW_HEIGHT * int(_shortcuts.size()) + 12};
}

void ShortcutGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 120, 212));
    p.setFont(point_font(UI_FACE, 10, QFont::Bold));
    p.drawText(QPointF(12, 18), _title);

    const QFont key_font = point_font(FIXED_FACE, 9, QFont::Bold);
    const QFont description_font = point_font(UI_FACE, 10);
    const QFontMetrics key_metrics(key_font);
    int y = FIRST_ROW_Y;
    for (const auto& [keys, description] : _shortcuts) {
        const QRect cap(16, y - 10, key_metrics.horizontalAdvance(keys) + 14, 20);
        p.setPen(QPen(QColor(70, 70, 85), 1));
        p.setBrush(QColor(45, 45, 58));
        // The half-pixel inset centres the 1 px outline on whole pixels, which keeps its straight
        // edges sharp under antialiasing.
        p.drawRoundedRect(QRectF(cap).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(QColor(200, 200, 220));
        p.setFont(key_font);
        p.drawText(cap, Qt::AlignCenter, keys);
        p.setPen(QColor(180, 180, 195));
        p.setFont(description_font);
        // QRect::right() is one less than left plus width, hence the + 1 before the 14 px gap.
        p.drawText(QPointF(cap.right() + 1 + 14, y), description);
        y += ROW_HEIGHT;
    }
}

} // namespace glimbrel::onboarding
