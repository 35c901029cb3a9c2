#include "editor/canvas.h"

#include "editor/guard.h"

#include <QPaintEvent>
#include <QPainter>

namespace glimbrel::editor {

void AnnotationCanvas::_invalidate_cache() {
    _cache_dirty = true;
}

void AnnotationCanvas::_ensure_cache() {
    if (!_cache_img.isNull() && !_cache_dirty)
        return;
    _cache_img = QImage();
    _cache_dirty = false;
    _view_dirty = true;
    if (screenshot.width() == 0 || screenshot.height() == 0)
        return;
    // With nothing drawn yet an opaque screenshot is its own backing image: sharing its
    // pixels spares a second copy of a large capture.
    if (annotations.empty() && !screenshot.hasAlphaChannel()) {
        _cache_img = screenshot.toImage();
        return;
    }
    // Opaque, like every export, so copies and saves share it instead of converting it.
    QImage image(screenshot.size(), QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0, 255));
    QPainter painter;
    if (image.isNull() || !painter.begin(&image))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, screenshot);
    _draw_annotations(painter, _paint_exclude_idx);
    painter.end();
    _cache_img = std::move(image);
}

void AnnotationCanvas::_draw_annotations(QPainter& painter, int skip) const {
    for (int i = 0; i < static_cast<int>(annotations.size()); ++i) {
        if (i == skip)
            continue;
        const Annotation& ann = annotations[i];
        run_logged(canvas_log(), "Draw error for " + ann.tool.toStdString(),
                   [&] { _draw(painter, ann); });
    }
}

void AnnotationCanvas::_ensure_view_image() {
    if (!_view_dirty && _view_img.size() == size())
        return;
    // Dropped first, so the old and the new copy of a large view never live at once.
    _view_img = QImage();
    _view_img = _cache_img.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _view_dirty = false;
}

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
    run_logged(canvas_log(), "paintEvent error", [&] {
        QPainter painter(this);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        _ensure_cache();
        if (!_cache_img.isNull() && _zoom < 1.0) {
            _ensure_view_image();
            painter.drawImage(event->rect(), _view_img, event->rect());
            painter.scale(_zoom, _zoom);
        } else if (!_cache_img.isNull()) {
            painter.scale(_zoom, _zoom);
            painter.drawImage(QPointF(0, 0), _cache_img);
        } else {
            painter.scale(_zoom, _zoom);
            run_quietly([&] {
                painter.drawPixmap(0, 0, screenshot);
                for (const Annotation& ann : annotations)
                    run_quietly([&] { _draw(painter, ann); });
            });
        }
        if (_is_valid_index(_paint_exclude_idx))
            run_quietly([&] { _draw(painter, annotations[_paint_exclude_idx]); });
        if (current_ann)
            run_quietly([&] { _draw(painter, *current_ann); });
        if (_is_valid_index(_selected_idx))
            run_quietly([&] { _draw_selection(painter, annotations[_selected_idx]); });
    });
}

void AnnotationCanvas::_draw_selection(QPainter& painter, const Annotation& ann) const {
    const QRectF frame = _ann_bounding_rect(ann);
    if (!frame.isNull()) {
        painter.setPen(QPen(QColor(0, 120, 212, 140), 1.5 / _zoom, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
    const double radius = HANDLE_RADIUS / _zoom;
    painter.setPen(QPen(QColor(0, 120, 212), 2.0 / _zoom));
    painter.setBrush(Qt::white);
    for (const Handle& handle : _get_handles(ann))
        painter.drawEllipse(handle.pos, radius, radius);
}

} // namespace glimbrel::editor
