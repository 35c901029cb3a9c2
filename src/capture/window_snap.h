// Selections against the windows on the frozen picture: the window under a point, and
// selection edges pulled onto window edges nearby.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace glimbrel::capture {

// How far (in device pixels) a selection edge reaches for a window edge.
inline constexpr int SNAP_REACH = 8;

// The first of `windows` (topmost first) that holds `point`.
std::optional<QRect> window_at(const QPoint& point, const std::vector<QRect>& windows);

// Which of `windows` (topmost first) a selection was taken of: the one whose frame it is,
// else the topmost one that holds its centre; nothing over the bare desktop.
std::optional<std::size_t> window_of(const QRect& selection, const std::vector<QRect>& windows);

// `rect` with each edge moved onto the nearest window edge within `reach`; an edge with none
// in reach stays. A window's right and bottom edges lie just past its last pixels, so a
// selection snapped onto all four edges of a window holds exactly that window's pixels.
QRect snapped(const QRect& rect, const std::vector<QRect>& windows, int reach = SNAP_REACH);

} // namespace glimbrel::capture
