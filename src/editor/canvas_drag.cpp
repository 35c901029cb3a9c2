#include "editor/canvas.h"

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

// From the press on, the picked annotation is left out of the backing image and drawn live
// on top, so the image stays valid for the whole drag.
void AnnotationCanvas::_prepare_move(int index, QPointF pos) {
    _drag_mode = DragMode::pending;
    _drag_start = pos;
    _drag_start_points = annotations[index].points;
    _paint_exclude_idx = index;
    _invalidate_cache();
}

void AnnotationCanvas::_move_selected(QPointF pos, Qt::KeyboardModifiers modifiers) {
    if (!_is_valid_index(_selected_idx) || !_drag_start)
        return;
    const QPointF start = *_drag_start;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        if (std::abs(pos.x() - start.x()) >= std::abs(pos.y() - start.y()))
            pos.setY(start.y());
        else
            pos.setX(start.x());
    }
    const QPointF delta = pos - start;
    QList<QPointF>& points = annotations[_selected_idx].points;
    const qsizetype count = std::min(points.size(), _drag_start_points.size());
    for (qsizetype i = 0; i < count; ++i)
        points[i] = _drag_start_points[i] + delta;
    setCursor(Qt::SizeAllCursor);
    update();
}

// The undo step is recorded at the press, whether or not the pointer then moves.
void AnnotationCanvas::_start_handle_drag(const QString& handle, QPointF pos) {
    const Annotation& ann = annotations[_selected_idx];
    _save_undo();
    _drag_mode = DragMode::handle;
    _active_handle = handle;
    _drag_start = pos;
    _drag_start_points = ann.points;
    if (is_box_kind(ann.tool) && ann.points.size() >= 2) {
        const QRectF box = QRectF(ann.points.first(), ann.points.last()).normalized();
        if (handle == QLatin1String("tl"))
            _drag_fixed_corner = box.bottomRight();
        else if (handle == QLatin1String("br"))
            _drag_fixed_corner = box.topLeft();
        else if (handle == QLatin1String("tr"))
            _drag_fixed_corner = box.bottomLeft();
        else if (handle == QLatin1String("bl"))
            _drag_fixed_corner = box.topRight();
    }
    if (handle == QLatin1String("text_resize")) {
        _drag_start_font_size = ann.font_size;
        _drag_start_text_rect = _text_bounding_rect(ann);
    }
    _paint_exclude_idx = _selected_idx;
    _invalidate_cache();
}

// A box may be dragged through its fixed corner and turns over; it is normalised when drawn.
// A text grows with vertical motion only, its first baseline point staying put.
void AnnotationCanvas::_apply_handle_resize(QPointF pos) {
    if (!_is_valid_index(_selected_idx) || !_active_handle)
        return;
    Annotation& ann = annotations[_selected_idx];
    const QString& handle = *_active_handle;
    if (is_segment_kind(ann.tool) && ann.points.size() >= 2) {
        if (handle == QLatin1String("start"))
            ann.points.first() = pos;
        else if (handle == QLatin1String("end"))
            ann.points.last() = pos;
    } else if (is_box_kind(ann.tool) && ann.points.size() >= 2 && _drag_fixed_corner) {
        ann.points.first() = pos;
        ann.points.last() = *_drag_fixed_corner;
    } else if (handle == QLatin1String("text_resize") && is_text_kind(ann.tool) &&
               _drag_start_font_size && _drag_start_text_rect && _drag_start &&
               _drag_start_text_rect->height() > 0) {
        const double scale =
            std::max(0.3, 1 + (pos.y() - _drag_start->y()) / _drag_start_text_rect->height());
        ann.font_size = std::clamp(static_cast<int>(*_drag_start_font_size * scale), 8, 200);
    }
    update();
}

// A press that never passed the threshold has selected without an undo step.
void AnnotationCanvas::_end_drag(QPointF pos) {
    _drag_mode = DragMode::none;
    _active_handle.reset();
    _drag_start.reset();
    _drag_start_points.clear();
    _drag_fixed_corner.reset();
    _drag_start_font_size.reset();
    _drag_start_text_rect.reset();
    _paint_exclude_idx = -1;
    _invalidate_cache();
    _update_hover_cursor(pos);
    update();
}

} // namespace glimbrel::editor
