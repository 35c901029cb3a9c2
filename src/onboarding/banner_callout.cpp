/*
 * Paints a tinted, rounded panel with a line-drawn icon on the left and a heading above a second
 * line of text. The height is fixed at construction, and the vertical positions in the painting
 * rely on it; only the panel and the text areas follow the width.
 */
#include "onboarding/banner_callout.h"

#include "onboarding/fonts.h"
#include "onboarding/painting.h"
#include "onboarding/splash_palette.h"

#include <QPainter>

namespace glimbrel::onboarding {

BannerCallout::BannerCallout(const QString& heading, const QString& sub_line, QWidget* parent)
    : QWidget(parent), _heading(heading), _sub_line(sub_line) {
    setFixedHeight(60);
}

void BannerCallout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset below centres this one-pixel outline on whole pixels.
    p.setPen(QPen(with_alpha(COLOR_ACCENT, 70), 1));
    p.setBrush(with_alpha(COLOR_ACCENT, 20));
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 8, 8);

    p.setPen(QPen(COLOR_ACCENT, 1.8));
    // Without this the panel's tint would also fill the icon's box.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(16, 22, 20, 18));
    p.drawLine(QPointF(14, 22), QPointF(38, 22));
    p.drawLine(QPointF(26, 14), QPointF(26, 40));

    // Leaves 50 pixels on the left for the icon and 10 on the right.
    const int text_width = width() - 60;
    p.setPen(COLOR_TEXT_HI);
    p.setFont(point_font(UI_FACE, 11, QFont::DemiBold));
    p.drawText(QRect(50, 10, text_width, 20), Qt::AlignLeft | Qt::AlignVCenter, _heading);
    p.setPen(COLOR_TEXT);
    p.setFont(point_font(UI_FACE, 9));
    p.drawText(QRect(50, 32, text_width, 20), Qt::AlignLeft | Qt::AlignVCenter, _sub_line);
}

} // namespace glimbrel::onboarding
