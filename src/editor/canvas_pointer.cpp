#include "editor/canvas.h"

#include "editor/drag_constraints.h"
#include "editor/guard.h"

#include <QLineF>
#include <QMouseEvent>

#include <algorithm>

namespace glimbrel::editor {
namespace {

// Screen rectangle around the newest segment of a pen stroke, padded for its widest stroke.
QRect segment_repaint_rect(QPointF from, QPointF to, int width, double zoom) {
    const int pad = static_cast<int>((width * 4 + 10) * zoom) + 2;
    const auto scaled = [zoom](double v) { return static_cast<int>(v * zoom); };
    return QRect(
        QPoint(scaled(std::min(from.x(), to.x())) - pad, scaled(std::min(from.y(), to.y())) - pad),
        QPoint(scaled(std::max(from.x(), to.x())) + pad, scaled(std::max(from.y(), to.y())) + pad));
}

} // namespace

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mousePressEvent error",
               [&] { _press(_to_image(event->position())); });
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    run_logged(canvas_log(), "mouseMoveEvent error",
               [&] { _move(_to_image(event->position()), event->modifiers()); });
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseReleaseEvent error",
               [&] { _release(_to_image(event->position())); });
}

void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    run_logged(canvas_log(), "mouseDoubleClickEvent error",
               [&] { _double_click(_to_image(event->position())); });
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
        _start_text(pos, tool == Kind::textbold);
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

void AnnotationCanvas::_move(QPointF pos, Qt::KeyboardModifiers modifiers) {
    if (_drag.active()) {
        Annotation* ann = _selected();
        if (_drag.leaves_threshold(pos, _zoom))
            _save_undo();
        if (!ann || _drag.mode() == SelectionDrag::Mode::pending)
            return;
        if (_drag.mode() == SelectionDrag::Mode::move) {
            _drag.move(*ann, pos, modifiers);
            setCursor(Qt::SizeAllCursor);
        } else {
            _drag.resize(*ann, pos);
        }
        update();
        return;
    }
    if (drawing && current_ann) {
        _drag_out(pos, modifiers);
        return;
    }
    _update_hover_cursor(pos);
}

// Reshapes the annotation being dragged out; the modifiers are read afresh at every move.
void AnnotationCanvas::_drag_out(QPointF pos, Qt::KeyboardModifiers modifiers) {
    Annotation& ann = *current_ann;
    if (ann.points.isEmpty()) // first() and last() below need a point
        ann.points.append(pos);
    const QPointF anchor = _draw_anchor.value_or(ann.points.first());
    if (ann.family() == Family::path) {
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            // Straight from the press point; the freehand points gathered so far are dropped.
            ann.points = {anchor, constrain_straight(anchor, pos)};
            update();
            return;
        }
        ann.points.append(pos);
        update(segment_repaint_rect(ann.points[ann.points.size() - 2], ann.points.last(), ann.width,
                                    _zoom));
        return;
    }
    shape_dragged_out(ann, anchor, pos, modifiers);
    update();
}

void AnnotationCanvas::_release(QPointF pos) {
    if (_drag.active()) {
        // A press that never passed the threshold has selected without an undo step.
        _drag.finish();
        _changed();
        _update_hover_cursor(pos);
        return;
    }
    if (!drawing || !current_ann)
        return;
    drawing = false;
    if (current_ann->points.size() < 2) {
        current_ann.reset();
        _draw_anchor.reset();
        update();
        return;
    }
    if (current_ann->tool == Kind::crop) {
        const Annotation crop = std::move(*current_ann);
        current_ann.reset();
        _draw_anchor.reset();
        update();
        _apply_crop(crop);
        return;
    }
    _commit_drawn();
}

// Shapes of 3 pixels or less are slips of the hand; a pen click without motion is a dot.
void AnnotationCanvas::_commit_drawn() {
    Annotation ann = std::move(*current_ann);
    current_ann.reset();
    _draw_anchor.reset();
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
    const QImage rendered = _render_image();
    if (rendered.isNull())
        return;
    emit crop_applied(QPixmap::fromImage(rendered).copy(rect));
}

// A text is opened for editing at once; anything else is handled as a press.
void AnnotationCanvas::_double_click(QPointF pos) {
    _finalize_text();
    if (const int hit = topmost_at(annotations, pos, _zoom);
        hit >= 0 && is_text_kind(annotations[hit].tool)) {
        _edit_text_annotation(hit, pos);
        return;
    }
    _press(pos);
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
