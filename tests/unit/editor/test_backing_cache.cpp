// The backing image on its own: built once per change, shared with an untouched opaque
// screenshot, and its scaled view kept in step.
#include <QPainter>
#include <QTest>

#include "editor/backing_cache.h"

using glimbrel::editor::BackingCache;

namespace {

// Exercises the cache through its cycle of ensure, view and invalidate, with plain one-colour
// pixmaps as screenshots. ensure takes the screenshot, a flag saying that nothing is drawn over
// it, and a paint callback; it returns the backing image, from which view makes scaled copies.
// Whether an image was rebuilt is read from its cacheKey or from a count of callback calls, not
// from pixels alone. Every slot starts with a cache of its own.
QPixmap solid(int width, int height, const QColor& color) {
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

class TestBackingCache : public QObject {
    Q_OBJECT

  private slots:
    void built_once_per_change() {
        BackingCache cache;
        const QPixmap screenshot = solid(40, 30, Qt::gray);
        int paints = 0;
        // The callback counts its calls, so work that is repeated shows up even when the resulting
        // pixels are the same.
        const auto paint = [&](QPainter& painter) {
            ++paints;
            painter.fillRect(0, 0, 10, 10, Qt::blue);
        };
        QVERIFY(!cache.is_current());
        // Only the key is kept, not the image, so it can still be compared after the cache has
        // replaced its image.
        const qint64 first = cache.ensure(screenshot, false, paint).cacheKey();
        QVERIFY(cache.is_current());
        QCOMPARE(cache.image().pixel(5, 5), qRgb(0, 0, 255));
        // The painted square covers only 10 by 10 pixels, so (20, 20) shows that the screenshot
        // lies underneath.
        QCOMPARE(cache.image().pixel(20, 20), QColor(Qt::gray).rgb());
        cache.ensure(screenshot, false, paint);
        QCOMPARE(paints, 1);
        QCOMPARE(cache.image().cacheKey(), first);
        cache.invalidate();
        QVERIFY(!cache.is_current());
        // The pixels come out the same as before, so only a new key tells a real rebuild from the
        // old image being returned.
        QVERIFY(cache.ensure(screenshot, false, paint).cacheKey() != first);
        QCOMPARE(paints, 2);
    }

    void nothing_drawn_over_an_opaque_screenshot_is_the_screenshot() {
        BackingCache cache;
        const QPixmap screenshot = solid(40, 30, Qt::darkGreen);
        bool painted = false;
        const QImage& image = cache.ensure(screenshot, true, [&](QPainter&) { painted = true; });
        QVERIFY(!painted);
        QCOMPARE(image, screenshot.toImage());
    }

    void transparency_is_composited_over_black() {
        BackingCache cache;
        QPixmap screenshot(20, 20);
        screenshot.fill(Qt::transparent);
        // Nothing is drawn, yet the screenshot has an alpha channel and cannot be used as it is;
        // the result has to be opaque.
        const QImage& image = cache.ensure(screenshot, true, [](QPainter&) {});
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 0));
    }

    void empty_screenshot_gives_a_null_image() {
        BackingCache cache;
        QVERIFY(cache.ensure(QPixmap(), false, [](QPainter&) {}).isNull());
    }

    void view_follows_the_backing_image_and_the_size() {
        BackingCache cache;
        const QPixmap screenshot = solid(100, 50, Qt::white);
        cache.ensure(screenshot, false, [](QPainter&) {});
        const qint64 half = cache.view({50, 25}).cacheKey();
        QCOMPARE(cache.view({50, 25}).size(), QSize(50, 25));
        // An equal key for the same size means that the scaled view was reused and not scaled
        // again.
        QCOMPARE(cache.view({50, 25}).cacheKey(), half);
        QCOMPARE(cache.view({25, 12}).size(), QSize(25, 12));
        cache.invalidate();
        cache.ensure(screenshot, false, [](QPainter& p) { p.fillRect(0, 0, 100, 50, Qt::red); });
        // The size matches the last view requested, so a cache that looked only at the size would
        // still return the white one.
        QCOMPARE(cache.view({25, 12}).pixel(10, 6), qRgb(255, 0, 0));
        // A change of zoom between two requests of equal size must not lose the red content.
        cache.zoom_changed(0.5);
        QCOMPARE(cache.view({25, 12}).pixel(10, 6), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(TestBackingCache)
#include "test_backing_cache.moc"
