#include "editor/image_encoder.h"

#include "core/worker_thread.h"
#include "editor/adler32.h"

#include <QBuffer>
#include <QImageWriter>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

namespace glimbrel::editor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib's window: each band is primed with this much of the filtered data before it.
constexpr std::size_t WINDOW = 32768;
// Big enough that priming each band costs little, small enough that many cores share a 4K
// picture's bands evenly even when some are much slower to compress than others (noise).
constexpr std::size_t BAND_BYTES = 384 << 10;

// The AND over a row keeps alpha at 255 just when each of its pixels has 255; a single 254 shows
// up as 254. Pixels are read as QRgb, so the format must be a 32-bit one.
bool is_opaque(const QImage& image) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xffffffff;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

// The filters' predictions from the bytes left (a), above (b) and above-left (c).
struct Predict {
    static int none(int, int, int) { return 0; }
    static int sub(int a, int, int) { return a; }
    static int up(int, int b, int) { return b; }
    static int average(int a, int b, int) { return (a + b) >> 1; }
    // In 16-bit lanes, without branches, so that the compiler vectorises it.
    static int paeth(int a, int b, int c) {
        const auto p = static_cast<std::int16_t>(b - c), q = static_cast<std::int16_t>(a - c);
        const auto r = static_cast<std::int16_t>(p + q);
        const std::int16_t pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = r < 0 ? -r : r;
        const std::int16_t b_or_c =
            pb <= pc ? static_cast<std::int16_t>(b) : static_cast<std::int16_t>(c);
        return pa <= pb && pa <= pc ? static_cast<std::int16_t>(a) : b_or_c;
    }
};

// Filters `n` bytes of `raw` into `out` and returns the sum of the residues taken as signed
// bytes, the usual estimate of how well a filtered row compresses. The first pixel has no
// left neighbours, so its loop is apart and the other one vectorises.
template <int (*predict)(int, int, int)>
std::uint32_t filter_row(const std::uint8_t* raw, const std::uint8_t* up, std::uint8_t* out,
                         std::size_t n, std::size_t bpp) {
    std::uint32_t cost = 0;
    const auto put = [&](std::size_t i, int predicted) {
        // The cast wraps modulo 256, as decoders expect: raw 5 with prediction 10 gives 251, which
        // the cost counts as -5, adding 5.
        const auto residue = static_cast<std::uint8_t>(raw[i] - predicted);
        out[i] = residue;
        cost += static_cast<std::uint32_t>(std::abs(static_cast<std::int8_t>(residue)));
    };
    for (std::size_t i = 0; i < std::min(bpp, n); ++i)
        put(i, predict(0, up[i], 0));
    for (std::size_t i = bpp; i < n; ++i)
        put(i, predict(raw[i - bpp], up[i], up[i - bpp]));
    return cost;
}

using RowFilterFn = std::uint32_t (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                      std::size_t, std::size_t);
// Indexed by the filter's number in the file.
constexpr RowFilterFn FILTERS[] = {filter_row<Predict::none>, filter_row<Predict::sub>,
                                   filter_row<Predict::up>, filter_row<Predict::average>,
                                   filter_row<Predict::paeth>};
constexpr int FILTER_COUNT = static_cast<int>(std::size(FILTERS));

// Rows of a 32-bit image (RGB32 or ARGB32) as PNG pixel bytes, filtered.
class RowFilter {
  public:
    RowFilter(const QImage& image, bool alpha, PngFilter filter)
        : image_(image), channels_(alpha ? 4 : 3), filter_(filter),
          row_bytes_(static_cast<std::size_t>(image.width()) * channels_), prev_(row_bytes_),
          cur_(row_bytes_) {
        // Only filters that can run get a buffer. The filter byte is set once, since apply writes
        // from the second byte on.
        for (int f = 0; f < FILTER_COUNT; ++f)
            if (adaptive() || f == static_cast<int>(filter_)) {
                out_[f].resize(row_bytes_ + 1);
                out_[f][0] = static_cast<std::uint8_t>(f);
            }
    }

    std::size_t filtered_size() const { return row_bytes_ + 1; }

    // Filtered bytes of row `y` (its filter byte first); rows must come in order.
    const Bytes& row(int y) {
        // The predictions need the unfiltered row above. Row 0 has none and uses zeros; the row
        // after the last one served finds it in prev_; a first call further down the image unpacks
        // it.
        if (y == 0)
            std::fill(prev_.begin(), prev_.end(), 0);
        else if (y != next_)
            unpack(y - 1, prev_);
        unpack(y, cur_);
        const Bytes& filtered = apply();
        // The swap must wait for apply, which reads both rows. The returned reference points into
        // out_, so a later call may overwrite it.
        std::swap(prev_, cur_);
        next_ = y + 1;
        return filtered;
    }

  private:
    bool adaptive() const { return filter_ == PngFilter::Adaptive; }

    void unpack(int y, Bytes& into) const {
        const auto* pixels = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        std::uint8_t* p = into.data();
        const int width = image_.width();
        const auto put_rgb = [&](QRgb c) {
            *p++ = static_cast<std::uint8_t>(qRed(c));
            *p++ = static_cast<std::uint8_t>(qGreen(c));
            *p++ = static_cast<std::uint8_t>(qBlue(c));
        };
        if (channels_ == 3)
            for (int x = 0; x < width; ++x)
                put_rgb(pixels[x]);
        else
            for (int x = 0; x < width; ++x) {
                put_rgb(pixels[x]);
                *p++ = static_cast<std::uint8_t>(qAlpha(pixels[x]));
            }
    }

    // Adaptive takes the filter whose residues are smallest.
    const Bytes& apply() {
        const auto run = [&](int f) {
            return FILTERS[f](cur_.data(), prev_.data(), out_[f].data() + 1, row_bytes_, channels_);
        };
        if (!adaptive()) {
            const int f = static_cast<int>(filter_);
            run(f);
            return out_[f];
        }
        int best = 0;
        std::uint32_t best_cost = run(0);
        for (int f = 1; f < FILTER_COUNT; ++f)
            if (const std::uint32_t cost = run(f); cost < best_cost) {
                best = f;
                best_cost = cost;
            }
        return out_[best];
    }

    const QImage& image_;
    const std::size_t channels_;
    const PngFilter filter_;
    const std::size_t row_bytes_;
    Bytes prev_, cur_;
    Bytes out_[FILTER_COUNT];
    int next_ = -1;
};

struct Band {
    int first = 0, last = 0; // rows [first, last)
    Bytes deflated;
    std::uint32_t adler = 1;
    uLong length = 0;
    bool ok = false;
};

// Compresses bands one after another, each into a raw deflate stream of its filtered rows
// that ends on a byte boundary (sync flush) so that the bands join into one zlib stream; the
// last band finishes the stream. One per thread: its stream and buffers are made once.
class BandCompressor {
  public:
    BandCompressor(const QImage& image, bool alpha, const PngOptions& options)
        : filter_(image, alpha, options.filter), options_(options) {
        ready_ =
            deflateInit2(&zs_, options.zlib_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~BandCompressor() {
        if (ready_)
            deflateEnd(&zs_);
    }
    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;

    void compress(Band& band, bool final_band) {
        // A reset restores the level's search, so the tuning comes after it: matches of any
        // length hash all their strings, and a chain found this long is good enough.
        bool ok =
            ready_ && deflateReset(&zs_) == Z_OK &&
            (options_.max_chain <= 0 || deflateTune(&zs_, 4, 258, 128, options_.max_chain) == Z_OK);
        if (ok && band.first > 0)
            ok = prime(band.first);
        for (int y = band.first; ok && y < band.last; ++y) {
            const Bytes& row = filter_.row(y);
            band.adler = adler32_update(band.adler, row.data(), row.size());
            band.length += row.size();
            zs_.next_in = const_cast<Bytef*>(row.data());
            zs_.avail_in = static_cast<uInt>(row.size());
            ok = drain(band.deflated, Z_NO_FLUSH);
        }
        band.ok = ok && drain(band.deflated, final_band ? Z_FINISH : Z_SYNC_FLUSH);
    }

  private:
    // The window's worth of filtered rows before `first`, as the stream before it saw them.
    bool prime(int first) {
        const std::size_t row_size = filter_.filtered_size();
        const int rows_back = static_cast<int>((WINDOW + row_size - 1) / row_size);
        history_.clear();
        for (int y = std::max(0, first - rows_back); y < first; ++y) {
            const Bytes& row = filter_.row(y);
            history_.insert(history_.end(), row.begin(), row.end());
        }
        const std::size_t keep = std::min(history_.size(), WINDOW);
        return deflateSetDictionary(&zs_, history_.data() + history_.size() - keep,
                                    static_cast<uInt>(keep)) == Z_OK;
    }

    bool drain(Bytes& out, int flush) {
        do {
            zs_.next_out = chunk_.data();
            zs_.avail_out = static_cast<uInt>(chunk_.size());
            if (deflate(&zs_, flush) == Z_STREAM_ERROR)
                return false;
            out.insert(out.end(), chunk_.data(), chunk_.data() + (chunk_.size() - zs_.avail_out));
        } while (zs_.avail_out == 0);
        return true;
    }

    RowFilter filter_;
    const PngOptions& options_;
    z_stream zs_{};
    bool ready_ = false;
    Bytes chunk_ = Bytes(1 << 16);
    Bytes history_;
};

void put_u32(QByteArray& out, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 4);
}

void put_chunk(QByteArray& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put_u32(out, static_cast<std::uint32_t>(size));
    // The CRC covers the type and the data but not the length, so the start is taken after the
    // length is written.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start),
                            static_cast<uInt>(size + 4));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// The bands depend on the picture alone, so the file does not depend on the machine.
std::vector<Band> bands_of(const QImage& image, bool alpha, const PngOptions& options) {
    const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * (alpha ? 4 : 3) + 1;
    const int rows = options.band_rows > 0
                         ? options.band_rows
                         : static_cast<int>(std::max<std::size_t>(1, BAND_BYTES / row_bytes));
    std::vector<Band> bands;
    for (int first = 0; first < image.height(); first += rows) {
        Band& band = bands.emplace_back();
        band.first = first;
        band.last = std::min(image.height(), first + rows);
    }
    return bands;
}

} // namespace

QByteArray encode_png(const QImage& image, const PngOptions& options) {
    if (image.isNull())
        return {};
    QImage pixels = image;
    bool alpha = false;
    if (image.format() == QImage::Format_ARGB32_Premultiplied ||
        image.format() == QImage::Format_ARGB32) {
        alpha = !is_opaque(image);
        if (alpha)
            pixels = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        alpha = image.hasAlphaChannel();
        pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    if (pixels.isNull())
        return {};

    std::vector<Band> bands = bands_of(pixels, alpha, options);
    const int count = static_cast<int>(bands.size());
    // Each thread takes the next band left, so slow bands do not hold the others up.
    std::atomic<int> next{0};
    const auto take_bands = [&] {
        BandCompressor compressor(pixels, alpha, options);
        for (int i = next++; i < count; i = next++)
            compressor.compress(bands[i], i == count - 1);
    };
    {
        const int cores = options.threads > 0 ? options.threads : QThread::idealThreadCount();
        std::vector<std::jthread> workers;
        for (int t = 1; t < std::min(cores, count); ++t)
            workers.emplace_back([&] {
                set_up_current_thread("png-encoder");
                run_guarded("png-encoder", take_bands);
            });
        take_bands();
    }
    if (!std::all_of(bands.begin(), bands.end(), [](const Band& b) { return b.ok; }))
        return {};

    QByteArray out;
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    const std::uint32_t w = static_cast<std::uint32_t>(pixels.width());
    const std::uint32_t h = static_cast<std::uint32_t>(pixels.height());
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    header[8] = 8;             // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    put_chunk(out, "IHDR", header, sizeof header);

    // One IDAT per band: the zlib header before the first, the checksum after the last.
    const int level = options.zlib_level;
    const std::uint8_t cmf = 0x78;
    std::uint8_t flg = static_cast<std::uint8_t>((level < 2    ? 0
                                                  : level < 6  ? 1
                                                  : level == 6 ? 2
                                                               : 3)
                                                 << 6);
    flg = static_cast<std::uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31);
    uLong adler = 1;
    for (int i = 0; i < count; ++i) {
        Band& band = bands[i];
        adler = i == 0 ? band.adler : adler32_combine(adler, band.adler, band.length);
        Bytes& data = band.deflated;
        if (i == 0)
            data.insert(data.begin(), {cmf, flg});
        if (i == count - 1)
            for (int shift = 24; shift >= 0; shift -= 8)
                data.push_back(static_cast<std::uint8_t>(adler >> shift));
        put_chunk(out, "IDAT", data.data(), data.size());
    }
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

QByteArray encode_image(const QImage& image, const QString& format, int quality) {
    // A PNG with an explicit quality of 0 or more goes to Qt's writer like the other formats.
    if (format.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0 && quality < 0)
        return encode_png(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace glimbrel::editor
