// Two 1920 x 1080 monitors side by side at scale 1.5: Qt's logical screens are 1280 x 720
// each but keep their native origins (0, 0) and (1920, 0), a gap between them.
#include "capture/desktop_layout.h"
#include "selector_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

// Repeats the selector's mapping and painting checks with a device pixel ratio of 1.5 and two
// screens. Pointer positions and the selector's geometry are in logical units, screenshots and
// selected rectangles in device pixels. The overlay spans the desktop without the gap that the
// logical screen positions show. Rounding at the window's corner shifts things by a device pixel
// or so, which the expected rectangles and the tolerances of the painting test take into account.
class TestRegionSelectorHidpi : public QObject {
    Q_OBJECT

  private slots:
    // The other tests depend on this screen arrangement. When a check fails here, Qt Test skips
    // them instead of reporting misleading numbers.
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::screens().at(1)->geometry(), QRect(1920, 0, 1280, 720));
    }

    void desktop_is_measured_in_native_pixels() {
        const auto layout = glimbrel::capture::desktop_layout();
        QCOMPARE(layout.bounds, QRect(0, 0, 3840, 1080));
        QCOMPARE(layout.monitors,
                 QList<QRect>({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
        RegionSelector selector(coordinate_image({3840, 1080}));
        // 3840 / 1.5 is 2560: the logical widths of both screens joined, although the second
        // screen's own geometry starts at 1920.
        QCOMPARE(selector.inner_geometry(), QRect(0, 0, 2560, 720));
        QCOMPARE(selector.sx(), 1.5);
        QCOMPARE(selector.sy(), 1.5);
    }

    void selection_maps_to_device_pixels_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QRect>("expected");
        // Offscreen the window's corner lies 2 device pixels beyond the desktop's.
        QTest::newRow("100 x 50 logical")
            << QPoint(101, 101) << QPoint(200, 150) << QRect(149, 149, 150, 75);
        // The edges are scaled, truncated and then moved by the 2 pixels of the corner. From 1201
        // to the far side of 1400 that is 1801 - 2 = 1799 and 2101 - 2 = 2099, a width of 300.
        QTest::newRow("across the monitors")
            << QPoint(1201, 100) << QPoint(1400, 199) << QRect(1799, 148, 300, 150);
        // The release is beyond the desktop, so the far edges stop at 3840 and 1080: 3840 - 2998 =
        // 842 and 1080 - 898 = 182.
        QTest::newRow("right monitor to the far corner")
            << QPoint(2000, 600) << QPoint(2600, 900) << QRect(2998, 898, 842, 182);
    }
    void selection_maps_to_device_pixels() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QRect, expected);
        const QImage image = coordinate_image({3840, 1080});
        RegionSelector selector(image);
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::mousePress(&selector, Qt::LeftButton, {}, press);
        QTest::mouseMove(&selector, release);
        // The label has to announce the size of the picture that will be taken, "150 × 75" in the
        // first row, not the logical 100 x 50.
        QCOMPARE(selector.label_text(*selector.drag_rect()),
                 QStringLiteral("%1 × %2").arg(expected.width()).arg(expected.height()));
        QTest::mouseRelease(&selector, Qt::LeftButton, {}, release);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selector.last_selected_rect().value_or(QRect()), expected);
        QCOMPARE(selected.at(0).at(0).value<QImage>(), image.copy(expected));
    }

    // The frozen picture is shown one screenshot pixel per device pixel, not resampled.
    void paints_the_screenshot_pixel_for_pixel() {
        const QImage image = coordinate_image({3840, 1080});
        RegionSelector selector(image);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(101, 101));
        QTest::mouseMove(&selector, QPoint(200, 150));
        const QImage shown = selector.grab().toImage();
        QCOMPARE(shown.devicePixelRatio(), 1.5);
        // The magnifier beside the pointer, in device pixels.
        const QRect box = selector.loupe_rect().value_or(QRect());
        const QRect loupe = QRectF(QRectF(box).topLeft() * 1.5, QSizeF(box.size()) * 1.5)
                                .toAlignedRect()
                                .adjusted(-4, -4, 4, 4);
        // The logical selection at (100, 100) of 100 x 50, times 1.5. It may be a pixel off what
        // is painted, which the 2 pixel margins below absorb.
        const QRect selection(150, 150, 150, 75);
        // Where the window's corner lands decides the offset: 1.5 device pixels rounded.
        const int offset = 1 + (shown.pixel(1, 1) == qRgb(0, 0, 0) ? 1 : 0);
        // Steps of 7 and 13 sample the whole desktop without comparing some four million pixels.
        for (int y = 0; y < 1080; y += 7)
            for (int x = 0; x < 3840; x += 13) {
                const QRgb s = shown.pixel(x + offset, y + offset);
                // Inside this the picture must match exactly. The band from 2 pixels inside to 2
                // outside holds the outline and is not checked.
                const QRect inner = selection.adjusted(2, 2, -2, -2);
                if (inner.contains(x, y))
                    QCOMPARE(s, image.pixel(x, y));
                else if (!selection.adjusted(-2, -2, 2, 2).contains(x, y) &&
                         !loupe.contains(x, y) &&
                         !QRect(150, 100, 120, 50).contains(x, y)) // the label
                    QVERIFY2(dimmed_from(s, image.pixel(x, y)),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }
};

QTEST_MAIN(TestRegionSelectorHidpi)
#include "test_region_selector_hidpi.moc"
