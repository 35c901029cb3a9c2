/*
 * Paints a row of step marks, one 22-pixel cell per step, with no child widgets: setting the index
 * only schedules a repaint, and the painting derives each mark from that index.
 */
#include "settings_ui/progress_dots.h"

#include "settings_ui/self_host_look.h"

#include <QPainter>

namespace glimbrel::settings_ui::self_host {
namespace {

// The widget's width and each mark's left edge both come from this, so the row fits exactly: five
// steps give 110 pixels.
constexpr int PITCH = 22;

} // namespace

ProgressDots::ProgressDots(int total, QWidget* parent) : QWidget(parent), _total(total) {
    setFixedSize(total * PITCH, 8);
}

void ProgressDots::set_current(int index) {
    _current = index;
    update();
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < _total; ++i) {
        // With step 2 current, its bar covers 44 to 62, and the dot of step 3 sits in the next
        // cell from 70 to 76.
        const int x = PITCH * i;
        if (i == _current) {
            painter.setBrush(QColor(COLOR_ACCENT));
            painter.drawRoundedRect(QRectF(x, 0, 18, 8), 4, 4);
            continue;
        }
        painter.setBrush(QColor(i < _current ? "#5A4824" : "#36373D"));
        painter.drawEllipse(QRectF(x + 4, 1, 6, 6));
    }
}

} // namespace glimbrel::settings_ui::self_host
