#include "widgets/app_icon.h"

#include "widgets/resource_files.h"

#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace glimbrel::widgets {
namespace {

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

QIcon get_app_icon() {
    static const QIcon icon = [] {
        QIcon file = icon_file();
        return file.isNull() ? painted_icon() : file;
    }();
    return icon;
}

} // namespace glimbrel::widgets
