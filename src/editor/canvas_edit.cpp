#include "editor/canvas.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace glimbrel::editor {

void AnnotationCanvas::set_tool(const QString& tool) {
    _finalize_text();
    current_tool = tool;
    _update_cursor();
}

// A label being typed for the arrow that goes away is dropped, so that its text cannot land
// on another annotation once the list has shifted. Markers are never renumbered.
void AnnotationCanvas::delete_selected() {
    if (_active_arrowtext_idx >= 0 && _active_arrowtext_idx == _selected_idx)
        _abandon_arrowtext_edit();
    else
        _finalize_text();
    if (!_is_valid_index(_selected_idx))
        return;
    _save_undo();
    const bool marker = annotations[_selected_idx].tool == QLatin1String("number");
    annotations.erase(annotations.begin() + _selected_idx);
    if (marker) {
        int highest = 0;
        for (const Annotation& ann : annotations)
            if (ann.tool == QLatin1String("number"))
                highest = std::max(highest, ann.number);
        _next_number = highest + 1;
    }
    _invalidate_cache();
    _deselect();
}

void AnnotationCanvas::nudge_selected(int dx, int dy) {
    _finalize_text();
    if (!_is_valid_index(_selected_idx))
        return;
    _save_undo();
    for (QPointF& point : annotations[_selected_idx].points)
        point += QPointF(dx, dy);
    _invalidate_cache();
    update();
}

// The copy lands 15 pixels down and right; a marker copy takes the next number.
void AnnotationCanvas::duplicate_selected() {
    _finalize_text();
    if (!_is_valid_index(_selected_idx))
        return;
    Annotation copy = annotations[_selected_idx];
    for (QPointF& point : copy.points)
        point += QPointF(15, 15);
    const bool marker = copy.tool == QLatin1String("number");
    if (marker)
        copy.number = _next_number;
    const int index = _commit_annotation(std::move(copy));
    if (marker)
        ++_next_number;
    _select(index);
    update();
}

QPlainTextEdit* AnnotationCanvas::text_entry() const {
    return _text_edit;
}

void AnnotationCanvas::select_last() {
    if (!annotations.empty())
        _select(static_cast<int>(annotations.size()) - 1);
}

} // namespace glimbrel::editor
