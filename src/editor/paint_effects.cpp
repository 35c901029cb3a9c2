#include "editor/paint_effects.h"

#include "editor/annotation.h"
#include "editor/annotation_sprites.h"
#include "editor/guard.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace glimbrel::editor {

namespace {

// What lies below `ann` within `area`: the screenshot and every annotation before it in the
// list (found by identity, so one not in the list sees them all), drawn with the image's
// coordinates shifted onto the area; or, when the scene has it composed, that part of it,
// its pixels shared.
QImage below_blur(const Annotation& ann, const PaintScene& scene, const QRect& area) {
    // Read in place: a copy of an image being painted would be a deep one.
    if (const QImage* below = scene.below; below && below->depth() == 32)
        return QImage(below->constScanLine(area.top()) + area.left() * 4, area.width(),
                      area.height(), below->bytesPerLine(), below->format());
    // The screenshot's own pixels, copied rather than drawn.
    QImage work = scene.screenshot.toImage().copy(area);
    if (work.format() != QImage::Format_RGB32 &&
        work.format() != QImage::Format_ARGB32_Premultiplied)
        work.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter;
    if (work.isNull() || !painter.begin(&work))
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    for (const Annotation& earlier : scene.annotations) {
        if (&earlier == &ann)
            break;
        run_quietly([&] {
            if (scene.sprites)
                scene.sprites->draw(painter, earlier, scene);
            else
                earlier.info().paint(painter, earlier, scene);
        });
    }
    painter.end();
    return work;
}

// The blur's rectangle on the screenshot and its cells (what lies below, scaled down); null
// cells when it is too small to pixelate.
std::pair<QRect, QImage> blur_cells(const Annotation& ann, const PaintScene& scene) {
    if (ann.points.size() < 2)
        return {};
    const QRect area = QRectF(ann.points.first(), ann.points.last()).normalized().toRect() &
                       scene.screenshot.rect();
    if (area.isEmpty() || area.width() < 4 || area.height() < 4)
        return {};
    return {area, below_blur(ann, scene, area)
                      .scaled(std::max(1, area.width() / 8), std::max(1, area.height() / 8),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
}

} // namespace

// Pixelates what lies below the blur, within the blur's own rectangle.
void paint_blur(QPainter& painter, const Annotation& ann, const PaintScene& scene) {
    run_quietly([&] {
        const auto [area, cells] = blur_cells(ann, scene);
        if (cells.isNull())
            return;
        // The cells are spread over the area as they are drawn: only the pixels shown are
        // interpolated, at whatever zoom the painter has.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(area), cells);
        painter.restore();
    });
}

// Spread over an image of the area's own, so that a copy of it shows the same pixels
// whatever part of it a repaint takes.
QImage pixelated_area(const Annotation& ann, const PaintScene& scene, QPoint& origin) {
    QImage pixels;
    run_quietly([&] {
        const auto [area, cells] = blur_cells(ann, scene);
        if (cells.isNull())
            return;
        QImage spread(area.size(), QImage::Format_RGB32);
        QPainter painter;
        if (spread.isNull() || !painter.begin(&spread))
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(spread.rect()), cells);
        painter.end();
        origin = area.topLeft();
        pixels = std::move(spread);
    });
    return pixels;
}

void paint_crop_preview(QPainter& painter, const Annotation& ann, const PaintScene& scene) {
    if (ann.points.size() < 2)
        return;
    const QRectF crop = QRectF(ann.points.first(), ann.points.last()).normalized();
    const double image_w = scene.screenshot.width();
    const double image_h = scene.screenshot.height();

    // Bands of non-positive size (a rectangle reaching past the image) are left out.
    const QRectF bands[] = {
        {0, 0, image_w, crop.top()},
        {0, crop.bottom(), image_w, image_h - crop.bottom()},
        {0, crop.top(), crop.left(), crop.height()},
        {crop.right(), crop.top(), image_w - crop.right(), crop.height()},
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    for (const QRectF& band : bands)
        if (band.width() > 0 && band.height() > 0)
            painter.drawRect(band);

    painter.setPen(QPen(Qt::white, 2.0 / scene.zoom, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(crop);

    const QString label = QStringLiteral("%1 \u00d7 %2")
                              .arg(static_cast<int>(crop.width()))
                              .arg(static_cast<int>(crop.height()));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(std::max(1, static_cast<int>(9.0 / scene.zoom)));
    const QFontMetrics metrics(font);
    const int box_w = metrics.horizontalAdvance(label) + 12;
    const int box_h = metrics.height() + 6;
    const int left = static_cast<int>(crop.x()) + 4;
    int top = static_cast<int>(crop.y()) - box_h - 4;
    if (top < 0)
        top = static_cast<int>(crop.y()) + 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 180));
    painter.drawRoundedRect(QRectF(left, top, box_w, box_h), 3, 3);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(QPointF(left + 6, top + box_h - 5), label);
}

} // namespace glimbrel::editor
