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
    if (_undo_stack.size() > HISTORY_LIMIT)
        _undo_stack.pop_front();
    _redo_stack.clear();
}

void AnnotationCanvas::undo() {
    _finalize_text();
    _deselect();
    if (_undo_stack.empty())
        return;
    _redo_stack.push_back(_snapshot());
    Snapshot previous = std::move(_undo_stack.back());
    _undo_stack.pop_back();
    _restore(std::move(previous));
}

// Redo leaves an open text entry alone.
void AnnotationCanvas::redo() {
    _deselect();
    if (_redo_stack.empty())
        return;
    _undo_stack.push_back(_snapshot());
    Snapshot next = std::move(_redo_stack.back());
    _redo_stack.pop_back();
    _restore(std::move(next));
}

void AnnotationCanvas::_restore(Snapshot snapshot) {
    annotations = std::move(snapshot.annotations);
    _next_number = snapshot.next_number;
    _invalidate_cache();
    update();
}

} // namespace glimbrel::editor
