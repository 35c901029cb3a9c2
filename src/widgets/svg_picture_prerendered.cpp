/*
 * Draws the PNG rendering in place of the SVG, so callers pass SVG paths throughout and the switch
 * to the PNG happens here.
 */
#include "widgets/svg_picture.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace glimbrel::widgets {

QString drawn_path(const QString& svg_path) {
    return prerendered_path(svg_path);
}

struct SvgPicture::Data {
    QImage image;
};

SvgPicture::SvgPicture() : _data(std::make_unique<Data>()) {}

// Defined where Data is complete, since unique_ptr needs that to delete it.
SvgPicture::~SvgPicture() = default;

bool SvgPicture::load(const QString& svg_path) {
    // A failed read gives a null image, which also drops the picture loaded before.
    _data->image = QImage(prerendered_path(svg_path));
    return is_valid();
}

bool SvgPicture::is_valid() const {
    return !_data->image.isNull();
}

QSize SvgPicture::default_size() const {
    // Undoes the enlargement: a 96 x 96 PNG reports 24 x 24.
    return _data->image.size() / PRERENDERED_SCALE;
}

void SvgPicture::render(QPainter& painter, const QRectF& target) const {
    const QRectF area = target.isEmpty()
                            ? QRectF(0, 0, painter.device()->width(), painter.device()->height())
                            : target;
    painter.save();
    // Without smoothing, scaling the enlarged PNG to the target looks jagged; save and restore
    // keep the hint from the caller's later drawing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, _data->image);
    painter.restore();
}

} // namespace glimbrel::widgets
