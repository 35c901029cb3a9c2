#include "onboarding/fonts.h"

namespace glimbrel::onboarding {

QFont point_font(const QStringList& families, qreal points, int weight) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont pixel_font(const QStringList& families, int pixels, int weight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace glimbrel::onboarding
