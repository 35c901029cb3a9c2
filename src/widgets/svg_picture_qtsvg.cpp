/*
 * Draws the SVG itself through QSvgRenderer, as vectors, so it stays sharp at any target size.
 */
#include "widgets/svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace glimbrel::widgets {

QString drawn_path(const QString& svg_path) {
    return svg_path;
}

struct SvgPicture::Data {
    QSvgRenderer renderer;
};

SvgPicture::SvgPicture() : _data(std::make_unique<Data>()) {}

// Defined where Data is complete, since unique_ptr needs that to delete it.
SvgPicture::~SvgPicture() = default;

bool SvgPicture::load(const QString& svg_path) {
    return _data->renderer.load(svg_path);
}

bool SvgPicture::is_valid() const {
    return _data->renderer.isValid();
}

QSize SvgPicture::default_size() const {
    return _data->renderer.defaultSize();
}

void SvgPicture::render(QPainter& painter, const QRectF& target) const {
    // An empty target needs its own call: the overload without bounds fills the whole device.
    if (target.isEmpty())
        _data->renderer.render(&painter);
    else
        _data->renderer.render(&painter, target);
}

} // namespace glimbrel::widgets
