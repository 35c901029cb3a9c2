#include "editor/backing_cache.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace glimbrel::editor {
namespace {

// Down to this ratio every pixel of the backing image counts in the scaled copy when it is
// sampled bilinearly, and a part of it can be scaled again on its own; further out the
// copy is averaged over areas, and always made whole.
constexpr double SAMPLED_RATIO = 0.5;

// The screenshot's pixels within `clip` of the painter, over black where it has alpha.
void lay_screenshot(QPainter& painter, const QPixmap& screenshot, const QRect& area) {
    if (screenshot.hasAlphaChannel()) {
        painter.fillRect(area, Qt::black);
        painter.drawPixmap(area.topLeft(), screenshot, area);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(area.topLeft(), screenshot, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// `source` sampled bilinearly onto all of `target`, in bands of rows on this thread and on
// whatever threads of the global pool are free: a painter draws on one thread only.
void sample_in_bands(const QImage& source, QImage& target) {
    const double sx = double(target.width()) / source.width();
    const double sy = double(target.height()) / source.height();
    const int bands = std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, 16);
    uchar* const bits = target.bits();
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int band; (band = next++) < bands;) {
            const int top = target.height() * band / bands;
            const int bottom = target.height() * (band + 1) / bands;
            QImage rows(bits + qsizetype(top) * target.bytesPerLine(), target.width(), bottom - top,
                        target.bytesPerLine(), target.format());
            QPainter painter(&rows);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(0, -top);
            painter.scale(sx, sy);
            painter.drawImage(QPointF(0, 0), source);
        }
    };
    QSemaphore done;
    int helpers = 0;
    while (helpers + 1 < bands && QThreadPool::globalInstance()->tryStart([&] {
        work();
        done.release();
    }))
        ++helpers;
    work();
    done.acquire(helpers);
}

} // namespace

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

void BackingCache::invalidate(const QRegion& part) {
    _unsettled = false;
    _dirty += part;
}

const QImage& BackingCache::ensure(const QPixmap& screenshot, bool nothing_drawn,
                                   const Painting& paint) {
    if (is_current())
        return _image;
    _unsettled = false;
    const QRegion dirty = std::exchange(_dirty, {});
    if (screenshot.width() == 0 || screenshot.height() == 0) {
        _image = QImage();
        return _image;
    }
    // With nothing drawn yet an opaque screenshot is its own backing image: sharing its
    // pixels spares a second copy of a large capture.
    if (nothing_drawn && !screenshot.hasAlphaChannel() &&
        (_whole || _image.isNull() || _shares_screenshot)) {
        _whole = false;
        _shares_screenshot = true;
        _view_dirty = true;
        _image = screenshot.toImage();
        return _image;
    }
    if (_whole || _image.isNull() || _shares_screenshot) {
        if (!_paint_whole(screenshot, paint))
            _image = QImage();
        _whole = false;
        _shares_screenshot = false;
        _view_dirty = true;
        return _image;
    }
    if (dirty.isEmpty())
        return _image;
    // Whoever still holds the image (a thumbnail being made) keeps the old pixels: the
    // painter works on a copy of its own.
    QPainter painter;
    if (!painter.begin(&_image))
        return _image;
    painter.setClipRegion(dirty);
    for (const QRect& area : dirty)
        lay_screenshot(painter, screenshot, area);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, _image);
    painter.end();
    _view_stale += dirty;
    return _image;
}

// The old buffer is painted over when nobody else holds it: fresh memory of a 4K picture
// costs more to touch than to fill.
bool BackingCache::_paint_whole(const QPixmap& screenshot, const Painting& paint) {
    const bool reusable = _image.size() == screenshot.size() &&
                          _image.format() == QImage::Format_RGB32 && _image.isDetached();
    if (!reusable) {
        _image = QImage();
        _image = QImage(screenshot.size(), QImage::Format_RGB32);
    }
    QPainter painter;
    if (_image.isNull() || !painter.begin(&_image))
        return false;
    lay_screenshot(painter, screenshot, _image.rect());
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, _image);
    painter.end();
    return true;
}

const QImage& BackingCache::view(QSize size) {
    const double ratio = _image.isNull() ? 0 : double(size.width()) / _image.width();
    if (_view_dirty || _view.size() != size || (!_view_stale.isEmpty() && ratio < SAMPLED_RATIO)) {
        _scale_whole(size);
    } else if (!_view_stale.isEmpty()) {
        const double sy = double(size.height()) / _image.height();
        QRegion part;
        // Each scaled pixel samples the backing pixels next to its centre.
        for (const QRect& area : _view_stale)
            part +=
                QRectF(area.x() * ratio, area.y() * sy, area.width() * ratio, area.height() * sy)
                    .toAlignedRect()
                    .adjusted(-2, -2, 2, 2);
        QPainter painter(&_view);
        painter.setClipRegion(part);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(ratio, sy);
        painter.drawImage(QPointF(0, 0), _image);
    }
    _view_stale = QRegion();
    _view_dirty = false;
    return _view;
}

void BackingCache::_scale_whole(QSize size) {
    // Dropped first, so the old and the new copy of a large view never live at once.
    if (_view.size() != size || !_view.isDetached())
        _view = QImage();
    const double ratio = double(size.width()) / _image.width();
    if (ratio < SAMPLED_RATIO) {
        _view = _image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return;
    }
    if (_view.isNull())
        _view = QImage(size, QImage::Format_RGB32);
    if (!_view.isNull())
        sample_in_bands(_image, _view);
}

void BackingCache::zoom_changed(double zoom) {
    _view_dirty = true;
    if (zoom >= 1.0)
        _view = QImage();
}

} // namespace glimbrel::editor
