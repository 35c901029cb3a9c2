/*
 * Both builders share one helper for families and weight and differ only in size: points follow
 * the paint device's logical DPI, while pixels are a set height whatever that DPI is.
 */
#include "onboarding/fonts.h"

namespace glimbrel::onboarding {
namespace {

QFont face(const QStringList& families, int weight) {
    QFont font;
    font.setFamilies(families);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace

QFont point_font(const QStringList& families, qreal points, int weight) {
    QFont font = face(families, weight);
    font.setPointSizeF(points);
    return font;
}

QFont pixel_font(const QStringList& families, int pixels, int weight) {
    QFont font = face(families, weight);
    font.setPixelSize(pixels);
    return font;
}

} // namespace glimbrel::onboarding
