#include "widgets/app_icon.h"

#include "widgets/resource_files.h"
#include "widgets/svg_picture.h"

#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace glimbrel::widgets {
namespace {

// The sizes of glimbrel.ico, which the build renders from the same picture.
constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// Rendered from the SVG: reading any image file, the .ico included, makes Qt load every
// image format plugin it has, about a megabyte of the program idle in the tray.
QIcon rendered_icon() {
    for (const QString& path : resource_candidates("glimbrel-icon.svg")) {
        // The renderer warns about every file it cannot open.
        if (!QFileInfo::exists(path))
            continue;
        const SvgPicture svg(path);
        if (!svg.is_valid())
            continue;
        QIcon icon;
        for (const int size : ICON_SIZES)
            icon.addPixmap(QPixmap::fromImage(render_icon(svg, size)));
        return icon;
    }
    return {};
}

QIcon icon_file() {
    for (const QString& path : resource_candidates("glimbrel.ico")) {
        QImageReader reader(path);
        if (reader.canRead()) {
            QIcon icon(path);
            if (!icon.availableSizes().isEmpty())
                return icon;
        }
    }
    return {};
}

QIcon painted_icon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 120, 255));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    painter.setPen(Qt::white);
    QFont font("Arial", 16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, "G");
    painter.end();
    return QIcon(picture);
}

} // namespace

QImage render_icon(const SvgPicture& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(painter);
    painter.end();
    return image;
}

QIcon get_app_icon() {
    static const QIcon icon = [] {
        if (QIcon rendered = rendered_icon(); !rendered.isNull())
            return rendered;
        QIcon file = icon_file();
        return file.isNull() ? painted_icon() : file;
    }();
    return icon;
}

} // namespace glimbrel::widgets
