/*
 * Paints a centred row of dots; set_current stores the index and requests the repaint that shows
 * it.
 */
#include "onboarding/page_dots.h"

#include "onboarding/tutorial_palette.h"

#include <QPainter>

namespace glimbrel::onboarding {

PageDots::PageDots(int count, QWidget* parent) : QWidget(parent), _count(count) {
    setFixedHeight(20);
}

void PageDots::set_current(int index) {
    _current = index;
    update();
}

void PageDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Each dot has an 8 px slot with 8 px gaps: 6 dots take 48 + 40 = 88 px, so a 400 px widget
    // starts them at 156.
    const int row_width = _count * 8 + (_count - 1) * 8;
    const int left = (width() - row_width) / 2;
    const int y = height() / 2;
    for (int i = 0; i < _count; ++i) {
        const int x = left + 16 * i;
        if (i == _current) {
            p.setBrush(ACCENT);
            p.drawRoundedRect(QRectF(x - 4, y - 4, 16, 8), 4, 4);
        } else {
            p.setBrush(DOT_OFF);
            p.drawEllipse(QPointF(x + 4, y), 4, 4);
        }
    }
}

} // namespace glimbrel::onboarding
