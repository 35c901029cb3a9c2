/*
 * Flattens the screenshot and its annotations into one image and passes it to the clipboard, a
 * file or a byte array. The copy, save and render calls close an open text entry and drop the
 * selection before they reach _render_image. That method reuses the cached image when it can and
 * otherwise paints a fresh one. A failed render travels on as a null image, which
 * copy_to_clipboard turns into false.
 */
#include "editor/canvas.h"

#include "editor/guard.h"
#include "editor/image_encoder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>

#include <stdexcept>

namespace glimbrel::editor {
namespace {

constexpr int CLIPBOARD_ATTEMPTS = 3;

// Reads the clipboard back, because setImage returns no result. Where a separate selection is
// supported, as on X11, this process must also own the clipboard.
bool clipboard_holds_image(const QClipboard& clipboard) {
    const QMimeData* data = clipboard.mimeData();
    return data && data->hasImage() &&
           (!clipboard.supportsSelection() || clipboard.ownsClipboard());
}

} // namespace

QPixmap AnnotationCanvas::_render() {
    const QImage image = _render_image();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QImage AnnotationCanvas::_render_image() {
    if (screenshot.size().isEmpty())
        return {};
    // A valid exclude index means the cached image lacks the annotation being dragged, so it
    // cannot serve as output and everything is painted below.
    if (!_is_valid_index(_paint_exclude_idx)) {
        _ensure_cache();
        if (!_cache_img.isNull() && !_cache_dirty)
            return _cache_img;
    }
    QImage image(screenshot.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels; black is also what shows through where the
    // screenshot is transparent.
    image.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&image))
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, screenshot);
    _draw_annotations(painter, -1);
    return image;
}

bool AnnotationCanvas::copy_to_clipboard() {
    run_logged(canvas_log(), "_finalize_text failed during copy", [&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    QImage image;
    // A null render ends the lambda normally, so it is caught by the isNull test further down and
    // not by rendered.
    const bool rendered = run_logged(canvas_log(), "Failed to render canvas for clipboard", [&] {
        const QImage native = _render_image();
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
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (int attempt = 1; attempt <= CLIPBOARD_ATTEMPTS; ++attempt) {
        // Pending events are handled before each retry, so other handlers can run in the middle of
        // a copy.
        if (attempt > 1)
            QCoreApplication::processEvents();
        bool stored = false;
        run_quietly([&] {
            clipboard->setImage(image);
            stored = clipboard_holds_image(*clipboard);
        });
        if (stored)
            return true;
    }
    canvas_log().warn("Clipboard copy failed after 3 attempts");
    return false;
}

bool AnnotationCanvas::save_to_file(const QString& path, const QString& format, int quality) {
    run_quietly([&] { _finalize_text(); });
    run_quietly([&] { _deselect(); });
    bool saved = false;
    run_logged(canvas_log(), "Could not save " + path.toStdString(), [&] {
        const QByteArray bytes = encode_image(_render_image(), format, quality);
        if (bytes.isEmpty())
            throw std::runtime_error("the image could not be encoded");
        // Written beside the target and renamed, so a failed save never truncates a file.
        QSaveFile file(path);
        // The order counts: a failed open or a short write stops before commit, and the destructor
        // then discards the temporary file, leaving the target as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        saved = true;
    });
    return saved;
}

QImage AnnotationCanvas::render_image() {
    run_quietly([&] { _finalize_text(); });
    _deselect();
    return _render_image();
}

QByteArray AnnotationCanvas::render_to_bytes(const QString& format) {
    QByteArray bytes = encode_image(render_image(), format);
    if (bytes.isEmpty())
        canvas_log().warn("render_to_bytes: no {} image could be made", format.toStdString());
    return bytes;
}

} // namespace glimbrel::editor
