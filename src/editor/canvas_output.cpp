/*
 * Links the canvas to its view and to the outside: _scene gathers the present state and _view
 * turns it into screen painting or a finished image. The scene carries the selected index, so the
 * export calls close the text entry and deselect before they take it.
 */
#include "editor/canvas.h"

#include "editor/guard.h"
#include "editor/image_encoder.h"
#include "editor/image_export.h"

#include <QPaintEvent>
#include <QPainter>

#include <stdexcept>

namespace glimbrel::editor {

SceneState AnnotationCanvas::_scene() const {
    // Filled by position, so the order must follow the fields of SceneState.
    return {screenshot, annotations, _zoom, _drag.excluded(), _drag.selected(), current_ann};
}

void AnnotationCanvas::paintEvent(QPaintEvent* event) {
    // Qt does not support exceptions leaving an event handler, so painting runs inside the guard.
    run_logged(canvas_log(), "paintEvent error", [&] {
        QPainter painter(this);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        _view.paint(painter, event->rect(), size(), _scene());
    });
}

QImage AnnotationCanvas::render_image() {
    run_quietly([&] { _finalize_text(); });
    _deselect();
    return _view.render(_scene());
}

bool AnnotationCanvas::copy_to_clipboard() {
    run_logged(canvas_log(), "_finalize_text failed during copy", [&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    const bool rendered = run_logged(canvas_log(), "Failed to render canvas for clipboard", [&] {
        const QImage native = _view.render(_scene());
        if (native.isNull())
            return;
        // RGB32 has no alpha channel, so the clipboard gets an opaque image.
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
    // If rendering throws, image stays null and save_image_file receives it that way.
    run_quietly([&] { image = _view.render(_scene()); });
    return save_image_file(image, path, format, quality);
}

QByteArray AnnotationCanvas::render_to_bytes(const QString& format) {
    QByteArray bytes = encode_image(render_image(), format);
    if (bytes.isEmpty())
        canvas_log().warn("render_to_bytes: no {} image could be made", format.toStdString());
    return bytes;
}

} // namespace glimbrel::editor
