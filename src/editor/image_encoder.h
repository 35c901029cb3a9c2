// Image files in memory. PNG goes through libpng with settings tuned for screenshots: a fast
// zlib level and one cheap row filter, several times quicker than Qt's writer for a few
// percent more bytes. Other formats use Qt's writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimbrel::editor {

struct PngOptions {
    int zlib_level = 3;
    // One of libpng's PNG_FILTER_* masks.
    int filters = 0x10; // PNG_FILTER_SUB
};

// The PNG file of `image`: RGB when the image is opaque, RGBA otherwise. Empty on failure.
QByteArray encode_png(const QImage& image, const PngOptions& options = {});

// The file of `image` in `format` ("PNG", "JPEG", any letter case) at `quality`
// (-1: the format's default). Empty on failure.
QByteArray encode_image(const QImage& image, const QString& format, int quality = -1);

} // namespace glimbrel::editor
