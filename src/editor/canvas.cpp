#include "editor/canvas.h"

#include "editor/guard.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {

AnnotationCanvas::AnnotationCanvas(const QPixmap& screenshot, double zoom, QWidget* parent)
    : QWidget(parent), screenshot(screenshot), _zoom(std::clamp(zoom, ZOOM_MIN, ZOOM_MAX)) {
    _text_resize_timer = new QTimer(this);
    _text_resize_timer->setSingleShot(true);
    _text_resize_timer->setInterval(16);
    connect(_text_resize_timer, &QTimer::timeout, this, [this] { _do_auto_resize_text(); });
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
    _view_dirty = true;
    if (_zoom >= 1.0)
        _view_img = QImage();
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

void AnnotationCanvas::_select(int index) {
    _selected_idx = index;
    update();
}

void AnnotationCanvas::_deselect() {
    _selected_idx = -1;
    _drag_mode = DragMode::none;
    _active_handle.reset();
    _drag_start.reset();
    _drag_start_points.clear();
    _drag_fixed_corner.reset();
    // A drag cut short must not leave its annotation out of the backing image: the release
    // that would put it back no longer sees a drag.
    if (_paint_exclude_idx != -1) {
        _paint_exclude_idx = -1;
        _invalidate_cache();
    }
    update();
}

void AnnotationCanvas::set_color(const QColor& color) {
    current_color = color;
    if (_text_edit)
        run_quietly([&] { _text_edit->setStyleSheet(_text_style(current_color)); });
    if (!_is_valid_index(_selected_idx) || annotations[_selected_idx].color == color)
        return;
    _save_undo();
    annotations[_selected_idx].color = color;
    _invalidate_cache();
    update();
}

void AnnotationCanvas::set_width(int width) {
    const int previous = current_width;
    current_width = width;
    if (_text_edit) {
        run_logged(canvas_log(), "set_width text edit update error", [&] {
            QFont font = _text_edit->font();
            font.setPointSize(_text_display_size(width));
            _text_edit->setFont(font);
            _do_auto_resize_text();
        });
    }
    if (!_is_valid_index(_selected_idx) || width == previous)
        return;
    _save_undo();
    Annotation& ann = annotations[_selected_idx];
    ann.width = width;
    if (is_text_kind(ann.tool) || ann.tool == QLatin1String("arrowtext"))
        ann.font_size = text_size_for(width);
    _invalidate_cache();
    update();
}

} // namespace glimbrel::editor
