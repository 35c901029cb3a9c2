/*
 * Finds windows by point or by selection, and pulls selection edges onto window edges. Snapping
 * treats the axes apart: each window becomes a column span and a row span, and each selection edge
 * looks for its own nearest line.
 */
#include "capture/window_snap.h"

#include <cstdlib>

namespace glimbrel::capture {
namespace {

// Where the edges of one axis lie: a start and a boundary past the end.
struct Span {
    int start;
    int end;
};

int nearest(int edge, const std::vector<Span>& spans, int reach) {
    int best = edge;
    // One more than `reach`, so a line exactly that far away counts: with 8, an edge at 100 goes
    // to 108 but not to 109. On a tie the earlier candidate stays.
    int best_distance = reach + 1;
    for (const Span& span : spans)
        for (const int candidate : {span.start, span.end})
            if (const int distance = std::abs(candidate - edge); distance < best_distance) {
                best = candidate;
                best_distance = distance;
            }
    return best;
}

Span snapped_span(Span span, const std::vector<Span>& windows, int reach) {
    // A span from 100 to 106 near a lone line at 103 would become empty, so it stays unsnapped.
    const Span moved{nearest(span.start, windows, reach), nearest(span.end, windows, reach)};
    // Both edges onto one line would leave nothing selected.
    return moved.end > moved.start ? moved : span;
}

} // namespace

std::optional<QRect> window_at(const QPoint& point, const std::vector<QRect>& windows) {
    for (const QRect& window : windows)
        if (window.contains(point))
            return window;
    return std::nullopt;
}

std::optional<std::size_t> window_of(const QRect& selection, const std::vector<QRect>& windows) {
    // An exact frame wins even when a window higher in the list covers its centre.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i] == selection)
            return i;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].contains(selection.center()))
            return i;
    return std::nullopt;
}

QRect snapped(const QRect& rect, const std::vector<QRect>& windows, int reach) {
    std::vector<Span> columns, rows;
    // Position on the other axis is not compared, so a left edge can snap to a window far above
    // the selection.
    for (const QRect& w : windows) {
        columns.push_back({w.left(), w.left() + w.width()});
        rows.push_back({w.top(), w.top() + w.height()});
    }
    const Span x = snapped_span({rect.left(), rect.left() + rect.width()}, columns, reach);
    const Span y = snapped_span({rect.top(), rect.top() + rect.height()}, rows, reach);
    return QRect(x.start, y.start, x.end - x.start, y.end - y.start);
}

} // namespace glimbrel::capture
