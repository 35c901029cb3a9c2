/*
 * Keeps undo and redo as two stacks with the newest snapshot at the back; stepping either way
 * moves one state across.
 */
#include "editor/history.h"

namespace glimbrel::editor {
namespace {

// Makes the newest snapshot of `from` current, keeping `present` on `to`.
std::optional<Snapshot> step(std::deque<Snapshot>& from, std::deque<Snapshot>& to,
                             Snapshot present) {
    // Tested before `present` is stored, so a step with nothing to return leaves both stacks
    // unchanged.
    if (from.empty())
        return std::nullopt;
    to.push_back(std::move(present));
    Snapshot snapshot = std::move(from.back());
    from.pop_back();
    return snapshot;
}

} // namespace

void History::record(Snapshot before) {
    _undo.push_back(std::move(before));
    if (_undo.size() > LIMIT)
        _undo.pop_front();
    // The undone states no longer follow from the new one.
    _redo.clear();
}

std::optional<Snapshot> History::undo(Snapshot present) {
    return step(_undo, _redo, std::move(present));
}

std::optional<Snapshot> History::redo(Snapshot present) {
    return step(_redo, _undo, std::move(present));
}

void History::drop_newest() {
    if (!_undo.empty())
        _undo.pop_back();
}

} // namespace glimbrel::editor
