#include "editor/image_encoder.h"

#include <QBuffer>
#include <QImageWriter>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace glimbrel::editor {
namespace {

struct Output {
    QByteArray bytes;
    bool failed = false;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    try {
        out->bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (...) {
        out->failed = true;
    }
    if (out->failed)
        png_error(png, "out of memory");
}

void no_flush(png_structp) {}
void no_warning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp on any error.
bool write_png(Output* out, png_bytepp rows, int width, int height, bool alpha,
               const PngOptions& options) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, no_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_bytes, no_flush);
    png_set_compression_level(png, options.zlib_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows hold 32-bit pixels 0xAARRGGBB in native byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool is_opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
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
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels.constScanLine(y));
    Output out;
    // Screenshots compress to roughly a tenth of their pixels.
    out.bytes.reserve(pixels.width() * pixels.height() * 4 / 8);
    if (!write_png(&out, rows.data(), pixels.width(), pixels.height(), alpha, options))
        return {};
    return std::move(out.bytes);
}

QByteArray encode_image(const QImage& image, const QString& format, int quality) {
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
