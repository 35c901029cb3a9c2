/*
 * Paints a tick and, to its right, one line of text in a row of fixed height that stretches
 * sideways.
 */
#include "settings_ui/check_line.h"

#include "settings_ui/self_host_look.h"

#include <QPainter>
#include <QPainterPath>

namespace glimbrel::settings_ui::self_host {

Check::Check(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Check::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    QPainterPath tick;
    // At the fixed height of 22 the stroke runs from (4, 11) down to (7.5, 14.5) and up to (15,
    // 7).
    tick.moveTo(4, h / 2);
    tick.lineTo(7.5, h / 2 + 3.5);
    tick.lineTo(15, h / 2 - 4);
    painter.setPen(QPen(QColor(COLOR_ACCENT), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    QFont font("Segoe UI");
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(QColor(COLOR_TEXT));
    // Starting at 24 leaves room for the tick, which ends at 15.
    painter.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
}

} // namespace glimbrel::settings_ui::self_host
