// The backing image on its own: built once per change, shared with an untouched opaque
// screenshot, and its scaled view kept in step.
#include <QPainter>
#include <QTest>

#include "editor/backing_cache.h"

using glimbrel::editor::BackingCache;

namespace {

// Drives BackingCache through its cycle: ensure() returns the screenshot with the callback's
// drawing on it, invalidate() marks all of it or a region as stale, and view() gives it scaled to
// a requested size. The tests tell a rebuild from a reuse by counting callback runs or comparing
// QImage::cacheKey(), and tell what was repainted by probing single pixels. Each test makes its
// own cache, so no state passes between them.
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
        const auto paint = [&](QPainter& painter, const QImage&) {
            ++paints;
            painter.fillRect(0, 0, 10, 10, Qt::blue);
        };
        QVERIFY(!cache.is_current());
        // Only the key is kept, not a QImage copy: a copy would share the pixels and make the next
        // painting detach.
        const qint64 first = cache.ensure(screenshot, false, paint).cacheKey();
        QVERIFY(cache.is_current());
        QCOMPARE(cache.image().pixel(5, 5), qRgb(0, 0, 255));
        QCOMPARE(cache.image().pixel(20, 20), QColor(Qt::gray).rgb());
        cache.ensure(screenshot, false, paint);
        QCOMPARE(paints, 1);
        QCOMPARE(cache.image().cacheKey(), first);
        cache.invalidate();
        QVERIFY(!cache.is_current());
        // The rebuilt picture has the same pixels as before, so only the key and the paint count
        // can show that it was made again.
        QVERIFY(cache.ensure(screenshot, false, paint).cacheKey() != first);
        QCOMPARE(paints, 2);
    }

    void nothing_drawn_over_an_opaque_screenshot_is_the_screenshot() {
        BackingCache cache;
        const QPixmap screenshot = solid(40, 30, Qt::darkGreen);
        bool painted = false;
        const QImage& image =
            cache.ensure(screenshot, true, [&](QPainter&, const QImage&) { painted = true; });
        QVERIFY(!painted);
        QCOMPARE(image, screenshot.toImage());
    }

    void transparency_is_composited_over_black() {
        BackingCache cache;
        QPixmap screenshot(20, 20);
        screenshot.fill(Qt::transparent);
        // Nothing is to be drawn here either, yet the screenshot has an alpha channel and cannot
        // be passed on as it is; the result must be opaque RGB32.
        const QImage& image = cache.ensure(screenshot, true, [](QPainter&, const QImage&) {});
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 0));
    }

    void empty_screenshot_gives_a_null_image() {
        BackingCache cache;
        QVERIFY(cache.ensure(QPixmap(), false, [](QPainter&, const QImage&) {}).isNull());
    }

    void view_follows_the_backing_image_and_the_size() {
        BackingCache cache;
        const QPixmap screenshot = solid(100, 50, Qt::white);
        cache.ensure(screenshot, false, [](QPainter&, const QImage&) {});
        const qint64 half = cache.view({50, 25}).cacheKey();
        QCOMPARE(cache.view({50, 25}).size(), QSize(50, 25));
        QCOMPARE(cache.view({50, 25}).cacheKey(), half);
        QCOMPARE(cache.view({25, 12}).size(), QSize(25, 12));
        cache.invalidate();
        cache.ensure(screenshot, false,
                     [](QPainter& p, const QImage&) { p.fillRect(0, 0, 100, 50, Qt::red); });
        // The size is the same as in the last view() call, so a view cached by size alone would
        // still be white here.
        QCOMPARE(cache.view({25, 12}).pixel(10, 6), qRgb(255, 0, 0));
        cache.zoom_changed(0.5);
        QCOMPARE(cache.view({25, 12}).pixel(10, 6), qRgb(255, 0, 0));
    }

    // A change of one part paints that part again and leaves the rest as it was, in the
    // scaled view too; a painter reads what lies below from the image being painted.
    void a_changed_part_is_painted_again_alone() {
        BackingCache cache;
        const QPixmap screenshot = solid(200, 100, Qt::white);
        QColor colour = Qt::blue;
        QRgb below = 0;
        const auto paint = [&](QPainter& painter, const QImage& target) {
            // Read before the fill, so it shows what the cache put under the painter: the white
            // screenshot, not the blue of the earlier pass.
            below = target.pixel(150, 50);
            painter.fillRect(0, 0, 200, 100, colour);
        };
        cache.ensure(screenshot, false, paint);
        // Asking for the view now leaves a scaled image in place that the partial change has to
        // update.
        QCOMPARE(cache.view({160, 80}).pixel(20, 40), qRgb(0, 0, 255));
        colour = Qt::red;
        // Only x from 100 to 199 is stale. The callback still fills the full width, so the blue
        // left half survives only if painting is confined to this region.
        cache.invalidate(QRegion(100, 0, 100, 100));
        QVERIFY(!cache.is_current());
        const QImage& image = cache.ensure(screenshot, false, paint);
        QCOMPARE(below, qRgb(255, 255, 255));
        QCOMPARE(image.pixel(50, 50), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(150, 50), qRgb(255, 0, 0));
        const QImage& view = cache.view({160, 80});
        // Right and left of where the change begins in the view, at x = 80.
        QCOMPARE(view.pixel(76, 40), qRgb(0, 0, 255));
        // The view is scaled by 160 / 200 = 0.8, which puts the edge at 100 * 0.8 = 80. The probes
        // keep a little away from it, where scaling may blend the two colours.
        QCOMPARE(view.pixel(82, 40), qRgb(255, 0, 0));
        QCOMPARE(view.pixel(159, 79), qRgb(255, 0, 0));
    }

    // Whoever holds the image keeps the pixels it had.
    void a_held_image_is_not_painted_over() {
        BackingCache cache;
        const QPixmap screenshot = solid(40, 30, Qt::white);
        QColor colour = Qt::blue;
        const auto paint = [&](QPainter& painter, const QImage&) {
            painter.fillRect(0, 0, 40, 30, colour);
        };
        // Held by value on purpose: a reference would follow the cache's own image and show the
        // repaint.
        const QImage held = cache.ensure(screenshot, false, paint);
        colour = Qt::red;
        cache.invalidate(QRegion(0, 0, 40, 30));
        QCOMPARE(cache.ensure(screenshot, false, paint).pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(held.pixel(5, 5), qRgb(0, 0, 255));
        // The same must hold for a full invalidation, after the region form above.
        cache.invalidate();
        colour = Qt::green;
        QCOMPARE(cache.ensure(screenshot, false, paint).pixel(5, 5), QColor(Qt::green).rgb());
        QCOMPARE(held.pixel(5, 5), qRgb(0, 0, 255));
    }
};

QTEST_MAIN(TestBackingCache)
#include "test_backing_cache.moc"
