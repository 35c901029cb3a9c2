/*
 * Paints two kinds of card, one led by a tinted disc and one by an outlined key cap. Each card's
 * painted_texts() works out the boxes, fonts and flags from the current size, and its paintEvent
 * draws from that same list, so the reported and the painted texts agree. The order of the list
 * matters: disc or cap first, then title, then description, because painting picks them by index.
 */
#include "onboarding/tutorial_cards.h"

#include "onboarding/fonts.h"
#include "onboarding/painting.h"
#include "onboarding/tutorial_palette.h"

#include <QFontMetricsF>
#include <QPainter>

namespace glimbrel::onboarding {
namespace {

using widgets::PaintedText;

// In widget coordinates this is x 6 to 42 and y 10 to 46. The inset of 9 below leaves 18 by 18 for
// the icon.
const QRectF DISC_SQUARE(6, 10, 36, 36);
// The icon's drawing inside the disc.
const QRectF ICON_SQUARE = DISC_SQUARE.adjusted(9, 9, -9, -9);

void paint_card_background(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CARD_BORDER, 1));
    p.setBrush(BG_CARD);
    // The half-pixel inset centres the 1-pixel pen on the edge pixels, so the border stays crisp
    // and is not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The largest bold face up to 14 pt in which `text` fits inside the disc.
QFont key_text_font(const QString& text) {
    qreal points = 14;
    QFont font = point_font(UI_FACE, points, QFont::Bold);
    // Steps down by half a point until the text is at most 30 wide (36 less 6). It stops at 6 pt
    // even if the text is still wider.
    while (points > 6 && QFontMetricsF(font).horizontalAdvance(text) > DISC_SQUARE.width() - 6) {
        points -= 0.5;
        font = point_font(UI_FACE, points, QFont::Bold);
    }
    return font;
}

void draw_part(QPainter& p, const PaintedText& part) {
    p.setFont(part.font);
    p.drawText(part.box, part.flags, part.text);
}

} // namespace

FeatureCard::FeatureCard(CardIcon icon, const QString& key_text, const QString& title,
                         const QString& desc, const QColor& accent, QWidget* parent)
    : QWidget(parent), _icon(icon), _key_text(key_text), _title(title), _desc(desc),
      _accent(accent) {
    // 110 high where the page has room; on a short window the three cards give up their
    // empty lower part rather than overlap.
    setMinimumSize(160, 80);
    setMaximumHeight(110);
}

QSize FeatureCard::sizeHint() const {
    return {160, 110};
}

// The icon (a picture, or the key text), the title and the text.
QList<PaintedText> FeatureCard::painted_texts() const {
    // Text starts at x 52, clear of the disc's edge at 42, and w - 62 leaves 10 free on the right.
    // The description is 66 high at the full height of 110 and 36 at 80. A drawn icon still gets
    // an entry, with empty text, so title and description keep indexes 1 and 2.
    const int w = width();
    return {
        _icon == CardIcon::None
            ? PaintedText{DISC_SQUARE, _key_text, key_text_font(_key_text), Qt::AlignCenter}
            : PaintedText{ICON_SQUARE, {}, {}, 0},
        {QRectF(52, 12, w - 62, 22), _title, point_font(UI_FACE, 11, QFont::DemiBold),
         Qt::AlignLeft | Qt::AlignVCenter},
        {QRectF(52, 36, w - 62, height() - 44), _desc, point_font(UI_FACE, 9),
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
    };
}

void FeatureCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_card_background(p, rect());

    p.setPen(Qt::NoPen);
    p.setBrush(with_alpha(_accent, 35));
    p.drawEllipse(DISC_SQUARE.center(), 18, 18);
    const QList<PaintedText> parts = painted_texts();
    // The disc was filled with no pen, so one has to be set again before the key text can show.
    p.setPen(_accent);
    if (_icon == CardIcon::None)
        draw_part(p, parts[0]);
    else
        paint_card_icon(p, _icon, ICON_SQUARE, _accent);

    p.setPen(TEXT_WHITE);
    draw_part(p, parts[1]);
    p.setPen(TEXT_SECONDARY);
    draw_part(p, parts[2]);
}

HotkeyBadge::HotkeyBadge(const QString& keys, const QString& label, const QString& desc,
                         const QColor& accent, QWidget* parent)
    : QWidget(parent), _keys(keys), _label(label), _desc(desc), _accent(accent) {
    setFixedHeight(72);
}

// The key cap's text, the label and the text.
QList<PaintedText> HotkeyBadge::painted_texts() const {
    const QFont key_font = point_font(FIXED_FACE, 10, QFont::Bold);
    // The cap is centred, at y 23 for the fixed height of 72, and is its text's width plus 18. The
    // texts take the rest: after a cap 60 wide x is 90, which leaves 298 on a card 400 wide.
    const QRectF cap(14, (height() - 26) / 2,
                     std::ceil(QFontMetricsF(key_font).horizontalAdvance(_keys)) + 18, 26);
    const qreal x = cap.right() + 16;
    const qreal w = width() - x - 12;
    return {
        {cap, _keys, key_font, Qt::AlignCenter},
        {QRectF(x, 12, w, 22), _label, point_font(UI_FACE, 11, QFont::DemiBold),
         Qt::AlignLeft | Qt::AlignVCenter},
        {QRectF(x, 34, w, 22), _desc, point_font(UI_FACE, 9), Qt::AlignLeft | Qt::AlignVCenter},
    };
}

void HotkeyBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_card_background(p, rect());

    const QList<PaintedText> parts = painted_texts();
    p.setPen(QPen(_accent, 1));
    p.setBrush(with_alpha(_accent, 40));
    p.drawRoundedRect(parts[0].box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    draw_part(p, parts[0]);
    p.setPen(TEXT_WHITE);
    draw_part(p, parts[1]);
    p.setPen(TEXT_SECONDARY);
    draw_part(p, parts[2]);
}

} // namespace glimbrel::onboarding
