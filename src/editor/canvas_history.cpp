/*
 * Keeps undo and redo as two deques of whole snapshots, each with the annotations and the next
 * marker number. _save_undo has to run before a change, as in _commit_annotation; undo and redo
 * share _step with the deques swapped.
 */
#include "editor/canvas.h"

namespace glimbrel::editor {
namespace {

constexpr std::size_t HISTORY_LIMIT = 50;

} // namespace

AnnotationCanvas::Snapshot AnnotationCanvas::_snapshot() const {
    return {annotations, _next_number};
}

void AnnotationCanvas::_save_undo() {
    _undo_stack.push_back(_snapshot());
    // The 51st snapshot pushes out the oldest.
    if (_undo_stack.size() > HISTORY_LIMIT)
        _undo_stack.pop_front();
    _redo_stack.clear();
}

int AnnotationCanvas::_commit_annotation(Annotation ann) {
    _save_undo();
    annotations.push_back(std::move(ann));
    _invalidate_cache();
    emit annotation_added();
    return static_cast<int>(annotations.size()) - 1;
}

void AnnotationCanvas::undo() {
    _finalize_text();
    // The restored list may be shorter, so a selected index must not outlive the step.
    _deselect();
    _step(_undo_stack, _redo_stack);
}

// Redo leaves an open text entry alone.
void AnnotationCanvas::redo() {
    _deselect();
    _step(_redo_stack, _undo_stack);
}

// Makes the newest snapshot of `from` current, keeping the present state on `to`.
void AnnotationCanvas::_step(std::deque<Snapshot>& from, std::deque<Snapshot>& to) {
    if (from.empty())
        return;
    to.push_back(_snapshot());
    Snapshot snapshot = std::move(from.back());
    from.pop_back();
    annotations = std::move(snapshot.annotations);
    _next_number = snapshot.next_number;
    _invalidate_cache();
    update();
}

} // namespace glimbrel::editor
