// Where a pin's picture lies on the screen, as plain functions over rectangles: the zoom
// and opacity steps with their limits, zooming about the pointer, keeping inside a screen.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace glimbrel::pin {

inline constexpr double MIN_ZOOM = 0.1;
inline constexpr double MAX_ZOOM = 4.0;
inline constexpr double MIN_OPACITY = 0.2;
inline constexpr double MAX_OPACITY = 1.0;

// One notch (120 eighths of a degree) of the wheel zooms by this factor.
inline constexpr double ZOOM_STEP = 1.1;
// ... or changes the opacity by this much.
inline constexpr double OPACITY_STEP = 0.05;

// The zoom after `delta` eighths of a degree of the wheel, within the limits; a step that
// would cross 100 % stops there, so the picture's 1:1 size is always reached again.
double zoomed(double zoom, int delta);
double faded(double opacity, int delta);

// The picture's rectangle after zooming from `before` to `after`, `pointer` keeping the
// part of the picture under it.
QRectF zoom_about(const QRectF& picture, double before, double after, const QPointF& pointer);

// `picture` moved inside `screen` as far as it fits; one larger than the screen keeps its
// top-left corner on the screen.
QRect kept_inside(const QRect& picture, const QRect& screen);

} // namespace glimbrel::pin
