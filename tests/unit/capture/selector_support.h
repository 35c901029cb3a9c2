// Shared by the region selector tests: a screenshot whose every pixel tells where it came
// from, and a drag by mouse events.
#pragma once

#include "capture/region_selector.h"

#include <QApplication>
#include <QTest>

namespace glimbrel::test {

inline QImage coordinate_image(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

// The overlay on screen, if any.
inline capture::RegionSelector* visible_selector() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<capture::RegionSelector*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// The overlay once it has taken the mouse, 30 ms after it shows; null when none shows.
inline capture::RegionSelector* ready_selector() {
    if (!QTest::qWaitFor([] { return visible_selector() != nullptr; }, 3000))
        return nullptr;
    QTest::qWait(80);
    return visible_selector();
}

inline void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// What black at alpha 100 over a channel gives.
inline bool dimmed_from(QRgb dimmed, QRgb original) {
    auto near = [](int d, int o) { return std::abs(d - (o * 155 + 127) / 255) <= 1; };
    return near(qRed(dimmed), qRed(original)) && near(qGreen(dimmed), qGreen(original)) &&
           near(qBlue(dimmed), qBlue(original));
}

} // namespace glimbrel::test
