/*
 * Turns pointer positions into changes of an annotation's points or font size. begin_move() or
 * begin_handle() records the press and the starting geometry, and move() and the scaling of text
 * work from that record rather than from the last step, so rounding doesn't build up. finish()
 * drops the record but keeps the selection.
 */
#include "editor/selection_drag.h"

#include "editor/annotation_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

// The exclusion is read first, because finish() resets it to -1.
bool SelectionDrag::clear() {
    const bool was_excluded = _excluded != -1;
    _selected = -1;
    finish();
    return was_excluded;
}

// With 4 selected, removing 2 makes it 3, removing 4 deselects and removing 5 changes nothing.
void SelectionDrag::removed(int index) {
    if (_selected == index)
        _selected = -1;
    else if (_selected > index)
        --_selected;
}

// The annotation is excluded from the press on, not only once it moves, so a plain click needs
// finish() too.
void SelectionDrag::begin_move(int index, const Annotation& ann, QPointF pos) {
    _selected = index;
    _mode = Mode::pending;
    _start = pos;
    _start_points = ann.points;
    _excluded = index;
}

void SelectionDrag::begin_handle(const Annotation& ann, const QString& handle, QPointF pos) {
    _mode = Mode::handle;
    _handle = handle;
    _start = pos;
    _start_points = ann.points;
    // The corner opposite the handle is the fixed one; for another handle name none is set here.
    if (ann.family() == Family::box && ann.points.size() >= 2) {
        const QRectF box = spanned_rect(ann);
        if (handle == QLatin1String("tl"))
            _fixed_corner = box.bottomRight();
        else if (handle == QLatin1String("br"))
            _fixed_corner = box.topLeft();
        else if (handle == QLatin1String("tr"))
            _fixed_corner = box.bottomLeft();
        else if (handle == QLatin1String("bl"))
            _fixed_corner = box.topRight();
    }
    if (handle == QLatin1String("text_resize")) {
        _start_font_size = ann.font_size;
        _start_text_rect = text_bounding_rect(ann);
    }
    // Takes the index from the selection, so the annotation must be selected before its handle is
    // pressed.
    _excluded = _selected;
}

bool SelectionDrag::leaves_threshold(QPointF pos, double zoom) {
    // Positions are in image units, so at zoom 0.5 the pointer must travel twice as many of them.
    // A distance of exactly the threshold stays pending.
    if (_mode != Mode::pending || !_start || QLineF(pos, *_start).length() <= DRAG_THRESHOLD / zoom)
        return false;
    _mode = Mode::move;
    return true;
}

void SelectionDrag::move(Annotation& ann, QPointF pos, Qt::KeyboardModifiers modifiers) const {
    if (!_start)
        return;
    const QPointF start = *_start;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // The longer axis wins and a tie goes to the horizontal: from (10, 10) to (30, 15) gives a
        // shift of (20, 0).
        if (std::abs(pos.x() - start.x()) >= std::abs(pos.y() - start.y()))
            pos.setY(start.y());
        else
            pos.setX(start.x());
    }
    const QPointF delta = pos - start;
    // The smaller count keeps both lists in range should their lengths differ.
    const qsizetype count = std::min(ann.points.size(), _start_points.size());
    for (qsizetype i = 0; i < count; ++i)
        ann.points[i] = _start_points[i] + delta;
}

// A box may be dragged through its fixed corner and turns over; it is normalised when drawn.
// A text grows with vertical motion only, its first baseline point staying put.
void SelectionDrag::resize(Annotation& ann, QPointF pos) const {
    if (!_handle)
        return;
    const QString& handle = *_handle;
    if (ann.family() == Family::segment && ann.points.size() >= 2) {
        if (handle == QLatin1String("start"))
            ann.points.first() = pos;
        else if (handle == QLatin1String("end"))
            ann.points.last() = pos;
    } else if (ann.family() == Family::box && ann.points.size() >= 2 && _fixed_corner) {
        ann.points.first() = pos;
        ann.points.last() = *_fixed_corner;
    } else if (handle == QLatin1String("text_resize") && is_text_kind(ann.tool) &&
               _start_font_size && _start_text_rect && _start && _start_text_rect->height() > 0) {
        // For a text 40 high, a pointer 20 below the press gives 1.5, so size 16 becomes 24. The
        // factor stops at 0.3, so dragging far up can't turn it negative, and the size stays
        // within 8 to 200.
        const double scale =
            std::max(0.3, 1 + (pos.y() - _start->y()) / _start_text_rect->height());
        ann.font_size = std::clamp(static_cast<int>(*_start_font_size * scale), 8, 200);
    }
}

void SelectionDrag::finish() {
    _mode = Mode::none;
    _handle.reset();
    _start.reset();
    _start_points.clear();
    _fixed_corner.reset();
    _start_font_size.reset();
    _start_text_rect.reset();
    _excluded = -1;
}

} // namespace glimbrel::editor
