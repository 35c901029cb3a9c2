/*
 * Paints the two kinds of tutorial card directly, without child widgets. Both paintEvents lay down
 * the shared background, then the symbol at the left, then title and description beside it.
 * FeatureCard uses a fixed text column, while HotkeyBadge measures its key text and starts the
 * column after the cap. Texts and accent are set at construction and only read after that.
 */
#include "onboarding/tutorial_cards.h"

#include "onboarding/fonts.h"
#include "onboarding/painting.h"
#include "onboarding/tutorial_palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace glimbrel::onboarding {
namespace {

// Leaves antialiasing on for the caller's later drawing. The half-pixel inset centres the 1 px
// border on whole pixels, so it stays sharp and inside the widget.
void paint_card_background(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CARD_BORDER, 1));
    p.setBrush(BG_CARD);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace

FeatureCard::FeatureCard(const QString& icon_char, const QString& title, const QString& desc,
                         const QColor& accent, QWidget* parent)
    : QWidget(parent), _icon(icon_char), _title(title), _desc(desc), _accent(accent) {
    // 110 high where the page has room; on a short window the three cards give up their
    // empty lower part rather than overlap.
    setMinimumSize(160, 80);
    setMaximumHeight(110);
}

// Equal to the maximum height, so a layout shrinks the card towards 80 only when space runs short.
QSize FeatureCard::sizeHint() const {
    return {160, 110};
}

void FeatureCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_card_background(p, rect());

    p.setPen(Qt::NoPen);
    p.setBrush(with_alpha(_accent, 35));
    p.drawEllipse(QPointF(24, 28), 18, 18);
    // The square around the disc: centre (24, 28) and radius 18 span 6 to 42 across and 10 to 46
    // down.
    const QRect disc_square(6, 10, 36, 36);
    p.save();
    // A symbol may be a word such as "Shift"; the clip keeps it out of the text column at 52.
    // Without the restore below, title and text would be clipped away as well.
    p.setClipRect(disc_square);
    p.setPen(_accent);
    p.setFont(point_font(UI_FACE, 14, QFont::Bold));
    p.drawText(disc_square, Qt::AlignCenter, _icon);
    p.restore();

    p.setPen(TEXT_WHITE);
    p.setFont(point_font(UI_FACE, 11, QFont::DemiBold));
    p.drawText(QRect(52, 12, width() - 62, 22), Qt::AlignLeft | Qt::AlignVCenter, _title);
    p.setPen(TEXT_SECONDARY);
    p.setFont(point_font(UI_FACE, 9));
    p.drawText(QRect(52, 36, width() - 62, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               _desc);
}

HotkeyBadge::HotkeyBadge(const QString& keys, const QString& label, const QString& desc,
                         const QColor& accent, QWidget* parent)
    : QWidget(parent), _keys(keys), _label(label), _desc(desc), _accent(accent) {
    setFixedHeight(72);
}

void HotkeyBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_card_background(p, rect());

    const QFont key_font = point_font(FIXED_FACE, 10, QFont::Bold);
    // The cap is measured with the font that draws it, plus 9 px on each side.
    const QRect cap(14, (height() - 26) / 2, QFontMetrics(key_font).horizontalAdvance(_keys) + 18,
                    26);
    p.setPen(QPen(_accent, 1));
    p.setBrush(with_alpha(_accent, 40));
    p.drawRoundedRect(QRectF(cap).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(key_font);
    p.drawText(cap, Qt::AlignCenter, _keys);

    // QRect::right() is left + width - 1, hence the + 1. Key text 80 px wide gives a cap of 98
    // from x = 14, so the text starts at 14 + 98 + 16 = 128.
    const int x = cap.right() + 1 + 16;
    const int w = width() - x - 12;
    p.setPen(TEXT_WHITE);
    p.setFont(point_font(UI_FACE, 11, QFont::DemiBold));
    p.drawText(QRect(x, 12, w, 22), Qt::AlignLeft | Qt::AlignVCenter, _label);
    p.setPen(TEXT_SECONDARY);
    p.setFont(point_font(UI_FACE, 9));
    p.drawText(QRect(x, 34, w, 22), Qt::AlignLeft | Qt::AlignVCenter, _desc);
}

} // namespace glimbrel::onboarding
