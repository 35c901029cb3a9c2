// Image files in memory. PNG rows are filtered on several threads, each row with the filter
// whose residues are smallest (as libpng chooses), and the whole picture is deflated in one
// piece by libdeflate, which at level 5 writes Qt's size about four times quicker than zlib
// (libdeflate has no stream to split over threads, so the filters take the cores). Other
// formats use Qt's writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimbrel::editor {

// The format's row filters by their numbers; Adaptive picks the best one for each row.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

struct PngOptions {
    // libdeflate's level, 1 to 12.
    int level = 5;
    PngFilter filter = PngFilter::Adaptive;
    // Bands of rows filtered at once; 0 uses every core.
    int threads = 0;
};

// The PNG file of `image`: RGB when the image is opaque, RGBA otherwise. Empty on failure.
QByteArray encode_png(const QImage& image, const PngOptions& options = {});

// The file of `image` in `format` ("PNG", "JPEG", any letter case) at `quality`
// (-1: the format's default). Empty on failure.
QByteArray encode_image(const QImage& image, const QString& format, int quality = -1);

} // namespace glimbrel::editor
