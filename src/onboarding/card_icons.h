// The pictures of the tutorial's feature cards, drawn with lines rather than taken from a
// font: not every desktop has a font with these signs.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace glimbrel::onboarding {

enum class CardIcon {
    None, // the card shows a key text instead
    Crosshair,
    Pencil,
    ArrowUp,
    ArrowUpRight,
    Writing,
    Framed,
    UpDown,
    Cloud,
    Gear,
    Copy,
    Menu,
    Bolt,
};

// Paints `icon` into `square` in `color`.
void paint_card_icon(QPainter& p, CardIcon icon, const QRectF& square, const QColor& color);

} // namespace glimbrel::onboarding
