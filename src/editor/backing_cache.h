// The canvas's backing image: the screenshot with the stored annotations, rebuilt only after
// a change; and below zoom 1 a copy of it scaled to the widget, rebuilt only when the
// backing image or the size changes.
#pragma once

#include <QImage>
#include <QPixmap>

#include <functional>

namespace glimbrel::editor {

// Opaque, like every export, so copies and saves share it instead of converting it: an
// opaque screenshot as it is (painting on it copies its pixels), one with alpha over black.
QImage opaque_copy(const QPixmap& screenshot);

class BackingCache {
  public:
    // Paints the annotations of the backing image over the screenshot.
    using Painting = std::function<void(QPainter&)>;

    void invalidate() { _dirty = true; }
    // Built and not invalidated since.
    bool is_current() const { return !_image.isNull() && !_dirty; }
    const QImage& image() const { return _image; }

    // The backing image, rebuilt first if needed; null for an empty screenshot.
    // `nothing_drawn` says that `paint` would draw nothing.
    const QImage& ensure(const QPixmap& screenshot, bool nothing_drawn, const Painting& paint);
    // The backing image scaled to `size`.
    const QImage& view(QSize size);
    // The scaled copy is only kept below zoom 1.
    void zoom_changed(double zoom);

  private:
    QImage _image;
    bool _dirty = true;
    QImage _view;
    bool _view_dirty = true;
};

} // namespace glimbrel::editor
