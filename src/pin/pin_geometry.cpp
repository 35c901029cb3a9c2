#include "pin/pin_geometry.h"

#include <algorithm>
#include <cmath>

namespace glimbrel::pin {

double zoomed(double zoom, int delta) {
    const double next = zoom * std::pow(ZOOM_STEP, delta / 120.0);
    // Rounding of many small steps would otherwise step over 1:1 for good.
    if ((zoom < 1.0 && next > 1.0) || (zoom > 1.0 && next < 1.0))
        return 1.0;
    return std::clamp(next, MIN_ZOOM, MAX_ZOOM);
}

double faded(double opacity, int delta) {
    return std::clamp(opacity + OPACITY_STEP * delta / 120.0, MIN_OPACITY, MAX_OPACITY);
}

QRectF zoom_about(const QRectF& picture, double before, double after, const QPointF& pointer) {
    const double scale = after / before;
    const QPointF top_left = pointer - (pointer - picture.topLeft()) * scale;
    return {top_left, picture.size() * scale};
}

QRect kept_inside(const QRect& picture, const QRect& screen) {
    QRect r = picture;
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

} // namespace glimbrel::pin
