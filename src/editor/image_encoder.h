// Image files in memory. PNG is written with zlib directly: one cheap row filter, a light zlib
// level and bands of rows compressed on several threads, several times quicker than Qt's
// writer for a few percent more bytes. On screenshots the level gains far more than a
// per-row filter choice (Adaptive), which costs a fifth more time for under 1 % fewer bytes.
// Other formats use Qt's writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimbrel::editor {

// The format's row filters by their numbers; Adaptive picks the best one for each row.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

struct PngOptions {
    int zlib_level = 4;
    PngFilter filter = PngFilter::Up;
    // Bands compressed at once; 0 uses every core.
    int threads = 0;
};

// The PNG file of `image`: RGB when the image is opaque, RGBA otherwise. Empty on failure.
QByteArray encode_png(const QImage& image, const PngOptions& options = {});

// The file of `image` in `format` ("PNG", "JPEG", any letter case) at `quality`
// (-1: the format's default). Empty on failure.
QByteArray encode_image(const QImage& image, const QString& format, int quality = -1);

} // namespace glimbrel::editor
