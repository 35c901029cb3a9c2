// The grips of a selection that stays on the overlay to be adjusted: eight handles that
// resize it, its inside that moves it, and the arrow keys.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace glimbrel::capture {

// Which edges a grip moves: each of them follows the pointer.
struct Grip {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// Handles look like the editor's: white dots ringed in blue.
inline constexpr int GRIP_RADIUS = 5;
inline constexpr int GRIP_HIT_RADIUS = 8;

// The eight handles' centres on `rect` (widget coordinates), corners first.
std::vector<QPoint> grip_centres(const QRect& rect);
// What a press at `point` takes hold of: a handle, the inside (all four edges: a move), or
// nothing outside.
std::optional<Grip> grip_at(const QRect& rect, const QPoint& point);
// `start` (device pixels) with the grip's edges moved by `delta`, kept at least one pixel wide
// and high and, when moved whole, inside `bounds`; resized edges stop at `bounds`.
QRect gripped(const QRect& start, const Grip& grip, const QPoint& delta, const QRect& bounds);

} // namespace glimbrel::capture
