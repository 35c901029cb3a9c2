// The canvas's backing image: the screenshot with the stored annotations, painted again only
// where they changed; and below zoom 1 a copy of it scaled to the widget, kept in step the
// same way.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>

#include <functional>

namespace glimbrel::editor {

// Opaque, like every export, so copies and saves share it instead of converting it: an
// opaque screenshot as it is (painting on it copies its pixels), one with alpha over black.
QImage opaque_copy(const QPixmap& screenshot);

class BackingCache {
  public:
    // Paints the annotations of the backing image over the screenshot on `painter`, which is
    // clipped to what changed; `target` is the image being painted, for painters that read
    // what lies below them.
    using Painting = std::function<void(QPainter& painter, const QImage& target)>;

    // The whole image is painted again.
    void invalidate() { _whole = true; }
    // Only `part` is painted again; until then the image is not current.
    void invalidate(const QRegion& part);
    // Something changed; what is told by `invalidate(part)` before the next `ensure`.
    void mark_changed() { _unsettled = true; }
    // Built and not invalidated since.
    bool is_current() const {
        return !_image.isNull() && !_whole && !_unsettled && _dirty.isEmpty();
    }
    const QImage& image() const { return _image; }

    // The backing image, painted first where needed; null for an empty screenshot.
    // `nothing_drawn` says that `paint` would draw nothing.
    const QImage& ensure(const QPixmap& screenshot, bool nothing_drawn, const Painting& paint);
    // The backing image scaled to `size`.
    const QImage& view(QSize size);
    // The scaled copy is only kept below zoom 1.
    void zoom_changed(double zoom);

  private:
    bool _paint_whole(const QPixmap& screenshot, const Painting& paint);
    void _scale_whole(QSize size);

    QImage _image;
    bool _whole = true;
    // The image is the screenshot's own, as long as nothing is drawn.
    bool _shares_screenshot = false;
    bool _unsettled = false;
    QRegion _dirty;
    QImage _view;
    bool _view_dirty = true;
    // Painted again since the view was last brought up to date.
    QRegion _view_stale;
};

} // namespace glimbrel::editor
