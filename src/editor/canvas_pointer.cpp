#include "editor/canvas.h"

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
    if (current_tool == QLatin1String("crop")) {
        _deselect();
        drawing = true;
        current_ann = Annotation(current_tool, current_color, current_width, {pos, pos});
        _arrow_draw_click_pos = pos;
        update();
        return;
    }
    if (_is_valid_index(_selected_idx)) {
        if (const auto handle = _handle_at(pos, annotations[_selected_idx])) {
            _start_handle_drag(*handle, pos);
            return;
        }
    }
    if (const int hit = _hit_test(pos); hit >= 0) {
        if (hit == _selected_idx && is_text_kind(annotations[hit].tool)) {
            _edit_text_annotation(hit, pos);
            return;
        }
        _select(hit);
        _prepare_move(hit, pos);
        return;
    }
    _deselect();
    if (is_text_kind(current_tool)) {
        _start_text(pos, current_tool == QLatin1String("textbold"));
        return;
    }
    if (current_tool == QLatin1String("number")) {
        // Markers are placed on press.
        Annotation marker(current_tool, current_color, current_width, {pos});
        marker.number = _next_number;
        const int index = _commit_annotation(std::move(marker));
        ++_next_number;
        _select(index);
        update();
        return;
    }
    drawing = true;
    current_ann = Annotation(current_tool, current_color, current_width, {pos, pos});
    _arrow_draw_click_pos = pos;
    update();
}

void AnnotationCanvas::_move(QPointF pos, Qt::KeyboardModifiers modifiers) {
    switch (_drag_mode) {
    case DragMode::pending:
        if (!_drag_start || QLineF(pos, *_drag_start).length() <= DRAG_THRESHOLD / _zoom)
            return;
        _save_undo();
        _drag_mode = DragMode::move;
        [[fallthrough]];
    case DragMode::move:
        _move_selected(pos, modifiers);
        return;
    case DragMode::handle:
        _apply_handle_resize(pos);
        return;
    case DragMode::none:
        break;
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
    const QPointF anchor = _arrow_draw_click_pos.value_or(ann.points.first());
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const QString& tool = ann.tool;
    if (is_stroke_kind(tool)) {
        if (shift) {
            // Straight from the press point; the freehand points gathered so far are dropped.
            ann.points = {anchor, _constrain_straight(anchor, pos)};
            update();
            return;
        }
        ann.points.append(pos);
        update(segment_repaint_rect(ann.points[ann.points.size() - 2], ann.points.last(), ann.width,
                                    _zoom));
        return;
    }
    if (is_segment_kind(tool)) {
        const QPointF end = shift ? _constrain_line(anchor, pos) : pos;
        // With Alt an arrow runs from the pointer (tail) to the press point (head).
        if (alt && tool != QLatin1String("line"))
            ann.points = {end, anchor};
        else
            ann.points = {anchor, end};
    } else if (tool == QLatin1String("rect") || tool == QLatin1String("ellipse")) {
        QPointF end = pos;
        if (shift)
            end = tool == QLatin1String("rect") ? _constrain_square(anchor, pos)
                                                : _constrain_circle(anchor, pos);
        ann.points = alt ? _draw_from_center(anchor, end) : QList<QPointF>{anchor, end};
        ann.filled = modifiers.testFlag(Qt::ControlModifier);
    } else if (tool == QLatin1String("blur") || tool == QLatin1String("crop")) {
        ann.points.last() = shift ? _constrain_square(anchor, pos) : pos;
    } else {
        ann.points.last() = pos;
    }
    update();
}

void AnnotationCanvas::_release(QPointF pos) {
    if (_drag_mode != DragMode::none) {
        _end_drag(pos);
        return;
    }
    if (!drawing || !current_ann)
        return;
    drawing = false;
    if (current_ann->points.size() < 2) {
        current_ann.reset();
        _arrow_draw_click_pos.reset();
        update();
        return;
    }
    if (current_ann->tool == QLatin1String("crop")) {
        const Annotation crop = std::move(*current_ann);
        current_ann.reset();
        _arrow_draw_click_pos.reset();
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
    _arrow_draw_click_pos.reset();
    if (QLineF(ann.points.first(), ann.points.last()).length() > 3 || is_stroke_kind(ann.tool)) {
        const int index = _commit_annotation(std::move(ann));
        _select(index);
        if (annotations[index].tool == QLatin1String("arrowtext"))
            _start_arrowtext_inline(annotations[index], index);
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
    const QPixmap rendered = _render();
    if (rendered.isNull())
        return;
    emit crop_applied(rendered.copy(rect));
}

// A text is opened for editing at once; anything else is handled as a press.
void AnnotationCanvas::_double_click(QPointF pos) {
    _finalize_text();
    if (const int hit = _hit_test(pos); hit >= 0 && is_text_kind(annotations[hit].tool)) {
        _edit_text_annotation(hit, pos);
        return;
    }
    _press(pos);
}

} // namespace glimbrel::editor
