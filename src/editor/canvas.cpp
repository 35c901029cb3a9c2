#include "editor/canvas.h"

#include "editor/annotation_style.h"

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

AnnotationCanvas::AnnotationCanvas(const QPixmap& screenshot, double zoom, QWidget* parent)
    : QWidget(parent), screenshot(screenshot), _zoom(std::clamp(zoom, ZOOM_MIN, ZOOM_MAX)),
      _text(*this) {
    connect(&_text, &TextEntry::committed, this,
            [this](const QString& text, QPointF pos, bool bold) {
                const int size = text_size_for(current_width);
                const QFontMetricsF metrics(annotation_font(size, bold));
                const QPointF baseline(pos.x() + 4, pos.y() + 4 + metrics.ascent());
                add_annotation(Annotation(bold ? Kind::textbold : Kind::text, current_color,
                                          current_width, {baseline}, text, size));
            });
    // An arrow left without its label leaves no trace, not even its undo step.
    connect(&_text, &TextEntry::label_finished, this, [this](int index, const QString& text) {
        if (!_is_valid_index(index))
            return;
        Annotation& arrow = annotations[index];
        if (!text.isEmpty()) {
            arrow.text = text;
            arrow.font_size = text_size_for(arrow.width);
        } else {
            annotations.erase(annotations.begin() + index);
            _drag.removed(index);
            _history.drop_newest();
        }
        _changed();
    });
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    _apply_zoom_size();
    setMouseTracking(true);
    _update_cursor();
}

AnnotationCanvas::~AnnotationCanvas() = default;

void AnnotationCanvas::set_zoom(double factor) {
    _finalize_text();
    factor = std::clamp(factor, ZOOM_MIN, ZOOM_MAX);
    if (std::abs(factor - _zoom) < 0.001)
        return;
    _zoom = factor;
    _view.zoom_changed(_zoom);
    _apply_zoom_size();
    emit zoom_changed(_zoom);
    update();
}

void AnnotationCanvas::_apply_zoom_size() {
    setFixedSize(std::max(1, static_cast<int>(screenshot.width() * _zoom)),
                 std::max(1, static_cast<int>(screenshot.height() * _zoom)));
}

void AnnotationCanvas::_update_cursor() {
    setCursor(is_text_kind(current_tool) ? Qt::IBeamCursor : Qt::CrossCursor);
}

Annotation* AnnotationCanvas::_selected() {
    const int index = _drag.selected();
    return _is_valid_index(index) ? &annotations[index] : nullptr;
}

void AnnotationCanvas::select(int index) {
    _drag.select(index);
    update();
}

void AnnotationCanvas::select_last() {
    if (!annotations.empty())
        select(static_cast<int>(annotations.size()) - 1);
}

// A drag cut short must not leave its annotation out of the backing image: the release
// that would put it back no longer sees a drag.
void AnnotationCanvas::_deselect() {
    if (_drag.clear())
        _view.invalidate();
    update();
}

void AnnotationCanvas::set_color(const QColor& color) {
    current_color = color;
    _text.set_color(current_color);
    Annotation* ann = _selected();
    if (!ann || ann->color == color)
        return;
    _save_undo();
    ann->color = color;
    _changed();
}

void AnnotationCanvas::set_width(int width) {
    const int previous = current_width;
    current_width = width;
    _text.set_width(width, _zoom);
    Annotation* ann = _selected();
    if (!ann || width == previous)
        return;
    _save_undo();
    ann->width = width;
    if (is_text_kind(ann->tool) || ann->tool == Kind::arrowtext)
        ann->font_size = text_size_for(width);
    _changed();
}

void AnnotationCanvas::_save_undo() {
    _history.record({annotations, _next_number});
}

void AnnotationCanvas::_changed() {
    _view.invalidate();
    update();
}

void AnnotationCanvas::_restore(std::optional<Snapshot> snapshot) {
    if (!snapshot)
        return;
    annotations = std::move(snapshot->annotations);
    _next_number = snapshot->next_number;
    _changed();
}

int AnnotationCanvas::add_annotation(Annotation ann) {
    _save_undo();
    annotations.push_back(std::move(ann));
    _view.invalidate();
    emit annotation_added();
    return static_cast<int>(annotations.size()) - 1;
}

void AnnotationCanvas::undo() {
    _finalize_text();
    _deselect();
    _restore(_history.undo({annotations, _next_number}));
}

// Redo leaves an open text entry alone.
void AnnotationCanvas::redo() {
    _deselect();
    _restore(_history.redo({annotations, _next_number}));
}

void AnnotationCanvas::set_tool(const QString& tool) {
    _finalize_text();
    current_tool = tool;
    _update_cursor();
}

// A label being typed for the arrow that goes away is dropped, so that its text cannot land
// on another annotation once the list has shifted. Markers are never renumbered.
void AnnotationCanvas::delete_selected() {
    if (_text.label_index() >= 0 && _text.label_index() == _drag.selected())
        _text.abandon_label();
    else
        _finalize_text();
    const int index = _drag.selected();
    if (!_is_valid_index(index))
        return;
    _save_undo();
    const bool marker = annotations[index].tool == Kind::number;
    annotations.erase(annotations.begin() + index);
    if (marker) {
        int highest = 0;
        for (const Annotation& ann : annotations)
            if (ann.tool == Kind::number)
                highest = std::max(highest, ann.number);
        _next_number = highest + 1;
    }
    _view.invalidate();
    _deselect();
}

void AnnotationCanvas::nudge_selected(int dx, int dy) {
    _finalize_text();
    Annotation* ann = _selected();
    if (!ann)
        return;
    _save_undo();
    for (QPointF& point : ann->points)
        point += QPointF(dx, dy);
    _changed();
}

// The copy lands 15 pixels down and right; a marker copy takes the next number.
void AnnotationCanvas::duplicate_selected() {
    _finalize_text();
    const Annotation* ann = _selected();
    if (!ann)
        return;
    Annotation copy = *ann;
    for (QPointF& point : copy.points)
        point += QPointF(15, 15);
    const bool marker = copy.tool == Kind::number;
    if (marker)
        copy.number = _next_number;
    const int index = add_annotation(std::move(copy));
    if (marker)
        ++_next_number;
    select(index);
}

} // namespace glimbrel::editor
