// Image files in memory. PNG is written with zlib directly: rows filtered by Up, zlib's fast
// matcher with a search tuned for screenshots, and fixed bands of rows compressed on every
// core into one zlib stream, each band primed with the 32 KiB before it, so that the file is
// about as small as one stream's and the same whatever the number of cores. On screenshots a
// longer search gains more than each row's best filter (Adaptive) in the same time. Other
// formats use Qt's writers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimbrel::editor {

// The format's row filters by their numbers; Adaptive picks the best one for each row.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

struct PngOptions {
    int zlib_level = 3;
    // Hash chain steps per match (deflateTune) with every string of a match hashed, which on
    // screenshots finds the row above far more often than zlib's own levels at their speed;
    // 0 keeps the level's own search.
    int max_chain = 32;
    PngFilter filter = PngFilter::Up;
    // Threads compressing bands at once; 0 uses every core.
    int threads = 0;
    // Rows per band; 0 makes bands of about 384 KiB of pixel bytes.
    int band_rows = 0;
};

// The PNG file of `image`: RGB when the image is opaque, RGBA otherwise. Empty on failure.
QByteArray encode_png(const QImage& image, const PngOptions& options = {});

// The file of `image` in `format` ("PNG", "JPEG", any letter case) at `quality`
// (-1: the format's default). Empty on failure.
QByteArray encode_image(const QImage& image, const QString& format, int quality = -1);

} // namespace glimbrel::editor
