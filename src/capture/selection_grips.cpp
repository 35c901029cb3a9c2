/*
 * Places the eight handles of a selection, finds which one a press takes hold of, and applies the
 * drag. One table drives both placing and hit testing, so the two agree. The Grip from grip_at
 * tells gripped which edges to move; all four set means a move, not a resize.
 */
#include "capture/selection_grips.h"

#include <array>

namespace glimbrel::capture {
namespace {

// A handle: where on the rectangle it sits (0, 1/2 or 1 of each side) and what it moves.
struct HandleRow {
    int x_half; // 0, 1 or 2 halves across
    int y_half;
    Grip grip;
};

// Order matters, as grip_at takes the first handle in reach: on a rectangle 10 wide, a press on
// the middle of the top edge is 5 from the corner and takes the corner.
constexpr std::array<HandleRow, 8> HANDLES = {{
    {0, 0, {true, true, false, false}},
    {2, 0, {false, true, true, false}},
    {0, 2, {true, false, false, true}},
    {2, 2, {false, false, true, true}},
    {1, 0, {false, true, false, false}},
    {1, 2, {false, false, false, true}},
    {0, 1, {true, false, false, false}},
    {2, 1, {false, false, true, false}},
}};

QPoint centre_of(const QRect& rect, const HandleRow& handle) {
    return {rect.left() + (rect.width() * handle.x_half) / 2,
            rect.top() + (rect.height() * handle.y_half) / 2};
}

} // namespace

std::vector<QPoint> grip_centres(const QRect& rect) {
    std::vector<QPoint> centres;
    for (const HandleRow& handle : HANDLES)
        centres.push_back(centre_of(rect, handle));
    return centres;
}

std::optional<Grip> grip_at(const QRect& rect, const QPoint& point) {
    // Handles come before the inside and reach outside the rectangle. The distance is |dx| + |dy|:
    // 5 across and 3 down hits, 5 and 4 does not.
    for (const HandleRow& handle : HANDLES)
        if ((centre_of(rect, handle) - point).manhattanLength() <= GRIP_HIT_RADIUS)
            return handle.grip;
    if (rect.contains(point))
        return Grip{true, true, true, true};
    return std::nullopt;
}

// For a move, `start` must fit in `bounds`, or the upper limits fall below the lower ones.
QRect gripped(const QRect& start, const Grip& grip, const QPoint& delta, const QRect& bounds) {
    if (grip.left && grip.top && grip.right && grip.bottom) {
        // A move keeps the size and stays on the desktop.
        const int x = qBound(bounds.left(), start.left() + delta.x(),
                             bounds.left() + bounds.width() - start.width());
        const int y = qBound(bounds.top(), start.top() + delta.y(),
                             bounds.top() + bounds.height() - start.height());
        return QRect(QPoint(x, y), start.size());
    }
    // Edges as boundaries: right and bottom lie just past the last pixel.
    int left = start.left(), top = start.top();
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    // The opposite edge is the limit: with edges at 100 and 150, dragging the left one by 80 stops
    // at 149 and leaves one pixel.
    if (grip.left)
        left = qBound(bounds.left(), left + delta.x(), right - 1);
    if (grip.right)
        right = qBound(left + 1, right + delta.x(), bounds.left() + bounds.width());
    if (grip.top)
        top = qBound(bounds.top(), top + delta.y(), bottom - 1);
    if (grip.bottom)
        bottom = qBound(top + 1, bottom + delta.y(), bounds.top() + bounds.height());
    return QRect(left, top, right - left, bottom - top);
}

} // namespace glimbrel::capture
