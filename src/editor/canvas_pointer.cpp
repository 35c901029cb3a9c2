#include "editor/canvas.h"

#include "editor/drag_constraints.h"
#include "editor/guard.h"

#include <QLineF>
#include <QMouseEvent>

namespace glimbrel::editor {

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mousePressEvent error", [&] { _press(event->position() / _zoom); });
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    run_logged(canvas_log(), "mouseMoveEvent error", [&] {
        const QPointF pos = event->position() / _zoom;
        if (_drag.active()) {
            Annotation* ann = _selected();
            if (_drag.leaves_threshold(pos, _zoom))
                _save_undo();
            if (!ann || _drag.mode() == SelectionDrag::Mode::pending)
                return;
            if (_drag.mode() == SelectionDrag::Mode::move) {
                _drag.move(*ann, pos, event->modifiers());
                setCursor(Qt::SizeAllCursor);
            } else {
                _drag.resize(*ann, pos);
            }
            update();
        } else if (drawing && current_ann) {
            // The modifiers are read afresh at every move.
            const QPointF anchor = _draw_anchor.value_or(
                current_ann->points.isEmpty() ? pos : current_ann->points.first());
            if (const auto piece =
                    shape_dragged_out(*current_ann, anchor, pos, event->modifiers(), _zoom))
                update(*piece);
            else
                update();
        } else {
            _update_hover_cursor(pos);
        }
    });
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseReleaseEvent error", [&] {
        if (_drag.active()) {
            // A press that never passed the threshold has selected without an undo step.
            _drag.finish();
            _changed();
            _update_hover_cursor(event->position() / _zoom);
        } else if (drawing && current_ann) {
            _commit_drawn();
        }
    });
}

// A text is opened for editing at once; anything else is handled as a press.
void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseDoubleClickEvent error", [&] {
        const QPointF pos = event->position() / _zoom;
        _finalize_text();
        if (const int hit = topmost_at(annotations, pos, _zoom);
            hit >= 0 && is_text_kind(annotations[hit].tool)) {
            _edit_text_annotation(hit, pos);
            return;
        }
        _press(pos);
    });
}

// A press on an annotation picks it up whatever the tool; only the crop tool never does.
void AnnotationCanvas::_press(QPointF pos) {
    _finalize_text();
    const Kind tool = kind_from_name(current_tool);
    if (tool == Kind::crop) {
        _deselect();
        drawing = true;
        current_ann = Annotation(tool, current_color, current_width, {pos, pos});
        _draw_anchor = pos;
        update();
        return;
    }
    if (const Annotation* selected = _selected()) {
        if (const auto handle = handle_at(*selected, pos, HANDLE_HIT_RADIUS / _zoom)) {
            // The undo step is recorded at the press, whether or not the pointer then moves.
            _save_undo();
            _drag.begin_handle(*selected, *handle, pos);
            _changed();
            return;
        }
    }
    if (const int hit = topmost_at(annotations, pos, _zoom); hit >= 0) {
        if (hit == _drag.selected() && is_text_kind(annotations[hit].tool)) {
            _edit_text_annotation(hit, pos);
            return;
        }
        // From the press on, the picked annotation is left out of the backing image and
        // drawn live on top, so the image stays valid for the whole drag.
        _drag.begin_move(hit, annotations[hit], pos);
        _changed();
        return;
    }
    _deselect();
    if (is_text_kind(tool)) {
        _text.open(pos, tool == Kind::textbold, current_width, current_color, _zoom);
        return;
    }
    if (tool == Kind::number) {
        // Markers are placed on press.
        Annotation marker(tool, current_color, current_width, {pos});
        marker.number = _next_number;
        const int index = add_annotation(std::move(marker));
        ++_next_number;
        select(index);
        return;
    }
    drawing = true;
    current_ann = Annotation(tool, current_color, current_width, {pos, pos});
    _draw_anchor = pos;
    update();
}

// Shapes of 3 pixels or less are slips of the hand; a pen click without motion is a dot.
// A crop is applied instead of stored.
void AnnotationCanvas::_commit_drawn() {
    drawing = false;
    Annotation ann = std::move(*current_ann);
    current_ann.reset();
    _draw_anchor.reset();
    if (ann.points.size() < 2) {
        update();
        return;
    }
    if (ann.tool == Kind::crop) {
        update();
        _apply_crop(ann);
        return;
    }
    if (QLineF(ann.points.first(), ann.points.last()).length() > 3 ||
        ann.family() == Family::path) {
        const int index = add_annotation(std::move(ann));
        select(index);
        const Annotation& added = annotations[index];
        if (added.tool == Kind::arrowtext && added.points.size() >= 2)
            _text.open_label(index, added.points.first(), current_width, added.color, _zoom);
    }
    update();
}

// The crop is cut to the screenshot, so a drag past its edge never adds empty borders. The
// signal comes last: its receiver replaces this canvas.
void AnnotationCanvas::_apply_crop(const Annotation& crop) {
    const QRect rect = QRectF(crop.points.first(), crop.points.last())
                           .normalized()
                           .toRect()
                           .intersected(screenshot.rect());
    if (rect.width() <= 10 || rect.height() <= 10)
        return;
    const QImage rendered = _view.render(_scene());
    if (rendered.isNull())
        return;
    emit crop_applied(QPixmap::fromImage(rendered).copy(rect));
}

void AnnotationCanvas::_update_hover_cursor(QPointF pos) {
    if (const Annotation* selected = _selected()) {
        if (const auto handle = handle_at(*selected, pos, HANDLE_HIT_RADIUS / _zoom)) {
            if (*handle == QLatin1String("text_resize") || *handle == QLatin1String("tl") ||
                *handle == QLatin1String("br"))
                setCursor(Qt::SizeFDiagCursor);
            else if (*handle == QLatin1String("tr") || *handle == QLatin1String("bl"))
                setCursor(Qt::SizeBDiagCursor);
            else
                setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    if (topmost_at(annotations, pos, _zoom) >= 0)
        setCursor(Qt::SizeAllCursor);
    else
        _update_cursor();
}

} // namespace glimbrel::editor
