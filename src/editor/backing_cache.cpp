#include "editor/backing_cache.h"

#include <QPainter>

namespace glimbrel::editor {

QImage opaque_copy(const QPixmap& screenshot) {
    if (!screenshot.hasAlphaChannel())
        return screenshot.toImage().convertToFormat(QImage::Format_RGB32);
    QImage image(screenshot.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, screenshot);
    return image;
}

const QImage& BackingCache::ensure(const QPixmap& screenshot, bool nothing_drawn,
                                   const Painting& paint) {
    if (is_current())
        return _image;
    _image = QImage();
    _dirty = false;
    _view_dirty = true;
    if (screenshot.width() == 0 || screenshot.height() == 0)
        return _image;
    // With nothing drawn yet an opaque screenshot is its own backing image: sharing its
    // pixels spares a second copy of a large capture.
    if (nothing_drawn && !screenshot.hasAlphaChannel()) {
        _image = screenshot.toImage();
        return _image;
    }
    QImage image = opaque_copy(screenshot);
    QPainter painter;
    if (image.isNull() || !painter.begin(&image))
        return _image;
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    _image = std::move(image);
    return _image;
}

const QImage& BackingCache::view(QSize size) {
    if (!_view_dirty && _view.size() == size)
        return _view;
    // Dropped first, so the old and the new copy of a large view never live at once.
    _view = QImage();
    _view = _image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    _view_dirty = false;
    return _view;
}

void BackingCache::zoom_changed(double zoom) {
    _view_dirty = true;
    if (zoom >= 1.0)
        _view = QImage();
}

} // namespace glimbrel::editor
