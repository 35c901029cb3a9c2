/*
 * Trims the equal head and tail off two annotation lists, then turns what lies between into a
 * repaint region and a table of reusable indices.
 */
#include "editor/backing_changes.h"

#include "editor/annotation_geometry.h"

#include <algorithm>

namespace glimbrel::editor {

// One pixel more all round: antialiased edges may reach into it.
QRect painted_area(const Annotation& ann, const QRect& bounds) {
    const QRectF painted = painted_rect(ann);
    // Left to the next step, an empty rectangle would grow by the margin into a few real pixels.
    if (painted.isNull())
        return {};
    return painted.toAlignedRect().adjusted(-1, -1, 1, 1) & bounds;
}

BackingChanges backing_changes(const std::vector<Annotation>& before,
                               const std::vector<Annotation>& after, const QRect& bounds) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    // Stopping at `shorter - head` keeps an element from counting twice: from [A] to [A, A], head
    // is 1 and tail 0, so the second A is new.
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;

    BackingChanges changes;
    changes.kept.assign(after.size(), -1);
    for (std::size_t i = 0; i < head; ++i)
        changes.kept[i] = static_cast<int>(i);
    for (std::size_t i = head; i < before.size() - tail; ++i)
        changes.area += painted_area(before[i], bounds);
    // Runs upward in stacking order, so a repainted blur also counts for blurs above it.
    for (std::size_t i = head; i < after.size(); ++i) {
        const QRect area = painted_area(after[i], bounds);
        if (i < after.size() - tail) {
            changes.area += area;
        } else if (after[i].info().reads_scene && changes.area.intersects(area)) {
            // What lies below it changed.
            changes.area += area;
        } else {
            // Adding first keeps the unsigned sum from wrapping: sizes 2 and 5 map 4 to 1.
            changes.kept[i] = static_cast<int>(i + before.size() - after.size());
        }
    }
    return changes;
}

} // namespace glimbrel::editor
