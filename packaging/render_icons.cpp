// Build step: renders the product icon (an SVG) into the hicolor theme's PNG sizes and into
// the multi-size glimbrel.ico the program loads for its tray and windows, and each further
// SVG into the PNG that a build without the toolkit's SVG module draws instead of it.
//   render_icons ICON.svg NAME OUT_DIR [SVG...]
#include "widgets/app_icon.h"
#include "widgets/svg_picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

using glimbrel::widgets::render_icon;
using glimbrel::widgets::SvgPicture;

constexpr int THEME_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int ICO_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

template <typename T> void put(QByteArray& out, T value) {
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// One ICO entry as a device-independent bitmap: the header, the pixels bottom-up in BGRA
// and an all-clear AND mask (the alpha channel does the masking).
QByteArray dib(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const int mask_row = ((size + 31) / 32) * 4;
    QByteArray out;
    put<quint32>(out, 40);
    put<qint32>(out, size);
    put<qint32>(out, size * 2);
    put<quint16>(out, 1);
    put<quint16>(out, 32);
    put<quint32>(out, 0);
    put<quint32>(out, static_cast<quint32>(size * size * 4 + mask_row * size));
    for (int i = 0; i < 4; ++i)
        put<quint32>(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            put<quint32>(out, image.pixel(x, y));
    out.append(QByteArray(mask_row * size, '\0'));
    return out;
}

// An ICO file of all ICO_SIZES: bitmaps, except the largest as PNG as is usual.
QByteArray ico(const SvgPicture& svg) {
    std::vector<QByteArray> images;
    for (const int size : ICO_SIZES)
        images.push_back(size >= 256 ? png(render_icon(svg, size)) : dib(render_icon(svg, size)));
    QByteArray out;
    put<quint16>(out, 0);
    put<quint16>(out, 1);
    put<quint16>(out, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = ICO_SIZES[i];
        put<quint8>(out, size >= 256 ? 0 : static_cast<quint8>(size));
        put<quint8>(out, size >= 256 ? 0 : static_cast<quint8>(size));
        put<quint8>(out, 0);
        put<quint8>(out, 0);
        put<quint16>(out, 1);
        put<quint16>(out, 32);
        put<quint32>(out, static_cast<quint32>(images[i].size()));
        put<quint32>(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        out += image;
    return out;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool prerender(const QString& svg_path, const QString& out) {
    const SvgPicture svg(svg_path);
    if (!svg.is_valid())
        return false;
    QImage image(svg.default_size() * glimbrel::widgets::PRERENDERED_SCALE,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(painter);
    painter.end();
    return write(glimbrel::widgets::prerendered_path(out + "/" + QFileInfo(svg_path).fileName()),
                 png(image));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_icons ICON.svg NAME OUT_DIR [SVG...]\n");
        return 2;
    }
    const SvgPicture svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.is_valid()) {
        std::fprintf(stderr, "render_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    bool ok = write(out + "/glimbrel.ico", ico(svg));
    for (const int size : THEME_SIZES) {
        const QString dir = QString("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        ok = QDir().mkpath(dir) && write(dir + "/" + name + ".png", png(render_icon(svg, size))) &&
             ok;
    }
    for (int i = 4; i < argc; ++i)
        ok = prerender(QString::fromLocal8Bit(argv[i]), out) && ok;
    if (!ok)
        std::fprintf(stderr, "render_icons: cannot write into %s\n", argv[3]);
    return ok ? 0 : 1;
}
