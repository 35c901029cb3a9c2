// Undo and redo as snapshots of the annotation list and the next marker number. The canvas
// records one step per user operation, before the operation changes anything.
#pragma once

#include "editor/annotation.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace glimbrel::editor {

struct Snapshot {
    std::vector<Annotation> annotations;
    int next_number = 1;
};

class History {
  public:
    static constexpr std::size_t LIMIT = 50;

    // A new step holding `before`; the oldest goes beyond LIMIT, and redo is emptied.
    void record(Snapshot before);
    // The newest step, with `present` kept for the way back; nothing when there is none.
    std::optional<Snapshot> undo(Snapshot present);
    std::optional<Snapshot> redo(Snapshot present);
    // Forgets the newest step, for an operation that ended up changing nothing.
    void drop_newest();

    std::size_t undo_count() const { return _undo.size(); }
    std::size_t redo_count() const { return _redo.size(); }

  private:
    std::deque<Snapshot> _undo;
    std::deque<Snapshot> _redo;
};

} // namespace glimbrel::editor
