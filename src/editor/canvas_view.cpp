/*
 * Paints the canvas on screen and renders it to an image for copying, saving and encoding. Both
 * paths use a cached backing image of the screenshot with its annotations, minus the one left out
 * for a drag. paintEvent lays that one, the unfinished shape and the selection marks on top, in
 * that order. The public export methods first commit an open text and deselect, then call
 * _render_image, which adds no selection marks.
 */
#include "editor/canvas.h"

#include "editor/guard.h"
#include "editor/image_encoder.h"
#include "editor/image_export.h"

#include <QPaintEvent>
#include <QPainter>

#include <stdexcept>

namespace glimbrel::editor {

void AnnotationCanvas::_draw(QPainter& painter, const Annotation& ann) const {
    ann.info().paint(painter, ann, _scene());
}

void AnnotationCanvas::_draw_annotations(QPainter& painter, int skip) const {
    for (int i = 0; i < static_cast<int>(annotations.size()); ++i) {
        if (i == skip)
            continue;
        const Annotation& ann = annotations[i];
        // Guarded one by one, so an annotation that fails to draw is logged and the others still
        // appear.
        run_logged(canvas_log(), "Draw error for " + kind_name(ann.tool).toStdString(),
                   [&] { _draw(painter, ann); });
    }
}

const QImage& AnnotationCanvas::_ensure_cache() {
    return _cache.ensure(screenshot, annotations.empty(), [this](QPainter& painter) {
        // Leaving out the dragged annotation lets the backing stay valid while it moves;
        // paintEvent draws it separately.
        _draw_annotations(painter, _drag.excluded());
    });
}

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
    run_logged(canvas_log(), "paintEvent error", [&] {
        QPainter painter(this);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        const QImage& backing = _ensure_cache();
        if (!backing.isNull() && _zoom < 1.0) {
            // The reduced view is already in widget pixels, so the same rectangle serves as target
            // and source, and scaling may start only afterwards. From zoom 1.0 up, the painter is
            // scaled first and draws the backing in image coordinates.
            painter.drawImage(event->rect(), _cache.view(size()), event->rect());
            painter.scale(_zoom, _zoom);
        } else if (!backing.isNull()) {
            painter.scale(_zoom, _zoom);
            painter.drawImage(QPointF(0, 0), backing);
        } else {
            painter.scale(_zoom, _zoom);
            // Without a backing image everything is drawn directly from the screenshot and the
            // list.
            run_quietly([&] {
                painter.drawPixmap(0, 0, screenshot);
                for (const Annotation& ann : annotations)
                    run_quietly([&] { _draw(painter, ann); });
            });
        }
        // Drawn over the backing, so it appears above all other annotations during the drag,
        // though its place in the list is unchanged.
        if (_is_valid_index(_drag.excluded()))
            run_quietly([&] { _draw(painter, annotations[_drag.excluded()]); });
        if (current_ann)
            run_quietly([&] { _draw(painter, *current_ann); });
        if (_is_valid_index(_drag.selected()))
            run_quietly([&] { _draw_selection(painter, annotations[_drag.selected()]); });
    });
}

void AnnotationCanvas::_draw_selection(QPainter& painter, const Annotation& ann) const {
    const QRectF frame = bounding_rect(ann);
    // A frame with neither width nor height is skipped, but the handles below are still drawn.
    if (!frame.isNull()) {
        // The painter is already scaled, so dividing by the zoom keeps sizes constant on screen:
        // at 0.5 the pen is 3 units wide and shows as 1.5 pixels.
        painter.setPen(QPen(QColor(0, 120, 212, 140), 1.5 / _zoom, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
    const double radius = HANDLE_RADIUS / _zoom;
    painter.setPen(QPen(QColor(0, 120, 212), 2.0 / _zoom));
    painter.setBrush(Qt::white);
    for (const Handle& handle : handles_of(ann))
        painter.drawEllipse(handle.pos, radius, radius);
}

// Shares the backing image unless an annotation is left out of it for a drag.
QImage AnnotationCanvas::_render_image() {
    if (screenshot.size().isEmpty())
        return {};
    if (!_is_valid_index(_drag.excluded())) {
        _ensure_cache();
        // If the cache could not be brought up to date, a separate image is drawn below instead of
        // handing out a stale one.
        if (_cache.is_current())
            return _cache.image();
    }
    QImage image(screenshot.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels; the fill also makes transparent parts of the
    // screenshot come out black.
    image.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&image))
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, screenshot);
    // No index equals -1, so the annotation being dragged is included here.
    _draw_annotations(painter, -1);
    return image;
}

QImage AnnotationCanvas::render_image() {
    run_quietly([&] { _finalize_text(); });
    _deselect();
    return _render_image();
}

bool AnnotationCanvas::copy_to_clipboard() {
    // A failed commit is logged but does not stop the copy; the annotations already in the list
    // still go out.
    run_logged(canvas_log(), "_finalize_text failed during copy", [&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    const bool rendered = run_logged(canvas_log(), "Failed to render canvas for clipboard", [&] {
        const QImage native = _render_image();
        // Returning here still counts as rendered, so the null image is reported by the check
        // further down, while a failed conversion throws and is logged by the guard.
        if (native.isNull())
            return;
        image = native.convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            throw std::runtime_error("conversion to an opaque image failed");
    });
    if (!rendered)
        return false;
    if (image.isNull()) {
        canvas_log().warn("_render returned null pixmap");
        return false;
    }
    return copy_image_to_clipboard(image);
}

bool AnnotationCanvas::save_to_file(const QString& path, const QString& format, int quality) {
    run_quietly([&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    // If rendering throws, `image` stays null and save_image_file still decides the result.
    run_quietly([&] { image = _render_image(); });
    return save_image_file(image, path, format, quality);
}

QByteArray AnnotationCanvas::render_to_bytes(const QString& format) {
    QByteArray bytes = encode_image(render_image(), format);
    // The caller gets the empty array as the sign of failure; the warning names the format asked
    // for.
    if (bytes.isEmpty())
        canvas_log().warn("render_to_bytes: no {} image could be made", format.toStdString());
    return bytes;
}

} // namespace glimbrel::editor
