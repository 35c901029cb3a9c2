// Widget size and zoom, the backing image's life, and what the canvas shows on screen.
#include "canvas_test_bed.h"
#include "pointer.h"
#include "test_profile.h"

#include <QSignalSpy>
#include <QTest>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::BLUE;
using glimbrel::test::near;
using glimbrel::test::painted;
using glimbrel::test::solid_pixmap;

class TestCanvasView : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
  private slots:
    void initTestCase() { glimbrel::test::use_annotation_fonts(); }

    void size_follows_the_zoom_data() {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fit") << 0.42 << 0.42 << QSize(126, 84);
        QTest::newRow("above the limit") << 10.0 << 5.0 << QSize(1500, 1000);
        QTest::newRow("below the limit") << 0.05 << 0.1 << QSize(30, 20);
    }
    void size_follows_the_zoom() {
        QFETCH(double, asked);
        QFETCH(double, zoom);
        QFETCH(QSize, size);
        AnnotationCanvas built(solid_pixmap(300, 200, Qt::gray), asked);
        QCOMPARE(built.zoom(), zoom);
        QCOMPARE(built.size(), size);
        AnnotationCanvas zoomed(solid_pixmap(300, 200, Qt::gray));
        QSignalSpy changed(&zoomed, &AnnotationCanvas::zoom_changed);
        zoomed.set_zoom(asked);
        QCOMPARE(zoomed.zoom(), zoom);
        QCOMPARE(zoomed.size(), size);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), zoom);
        zoomed.set_zoom(zoom + 0.0009);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(zoomed.zoom(), zoom);
    }

    void tiny_screenshot_keeps_one_pixel() {
        AnnotationCanvas canvas(solid_pixmap(3, 3, Qt::gray), 0.1);
        QCOMPARE(canvas.size(), QSize(1, 1));
    }

    // Dragging moves an annotation that is left out of the backing image: the image is
    // built once at the press and again after the release, never in between.
    void drag_never_rebuilds_the_backing_image() {
        AnnotationCanvas canvas(solid_pixmap(200, 100, Qt::black));
        canvas.annotations.emplace_back("rect", BLUE, 6, QList<QPointF>{{20, 20}, {60, 60}});
        canvas.annotations.emplace_back("line", BLUE, 6, QList<QPointF>{{100, 50}, {190, 50}});
        painted(canvas);
        glimbrel::test::Pointer pointer(canvas);
        pointer.press({20, 40});
        painted(canvas);
        const qint64 pressed = canvas.view().backing().image().cacheKey();
        for (int step = 1; step <= 5; ++step) {
            pointer.move({20.0 + 10 * step, 40});
            QCOMPARE(canvas.annotations[0].points,
                     (QList<QPointF>{{20.0 + 10 * step, 20}, {60.0 + 10 * step, 60}}));
            const QImage frame = painted(canvas);
            QCOMPARE(canvas.view().backing().image().cacheKey(), pressed);
            QVERIFY(canvas.view().backing().is_current());
            QCOMPARE(frame.pixel(20 + 10 * step, 40), qRgb(0, 0, 200));
        }
        // The backing image does not hold the dragged rectangle.
        QCOMPARE(canvas.view().backing().image().pixel(20, 40), qRgb(0, 0, 0));
        canvas.set_zoom(2.0);
        painted(canvas);
        QCOMPARE(canvas.view().backing().image().cacheKey(), pressed);
    }

    // Below zoom 1 the picture comes from a scaled copy; it must follow every change.
    void zoomed_out_view_follows_changes() {
        AnnotationCanvas canvas(solid_pixmap(400, 200, Qt::black), 0.5);
        const QImage before = painted(canvas);
        QCOMPARE(before.pixel(50, 50), qRgb(0, 0, 0));
        canvas.add_annotation(Annotation("rect", BLUE, 6, {{60, 60}, {340, 140}}, {}, 24, 0, true));
        const QImage after = painted(canvas);
        QVERIFY2(qBlue(after.pixel(100, 50)) > 120,
                 qPrintable(QString::number(after.pixel(100, 50), 16)));
        canvas.set_zoom(0.25);
        const QImage smaller = painted(canvas);
        QCOMPARE(smaller.size(), QSize(100, 50));
        QVERIFY(qBlue(smaller.pixel(50, 25)) > 120);
        QVERIFY(near(smaller.pixel(5, 5), qRgb(0, 0, 0), 0));
    }

    // A zoom step may show the nearest pixels at first; once zooming stops the canvas shows
    // what one made at that zoom shows.
    void zoom_settles_to_the_smooth_picture_data() {
        QTest::addColumn<QList<double>>("steps");
        QTest::newRow("out, bilinear") << QList<double>{0.87, 0.76, 0.66};
        QTest::newRow("out, averaged") << QList<double>{0.5, 0.43, 0.37};
        QTest::newRow("in") << QList<double>{1.15, 1.32};
        QTest::newRow("in, back from out") << QList<double>{0.66, 1.32};
    }
    void zoom_settles_to_the_smooth_picture() {
        QFETCH(QList<double>, steps);
        // One-pixel stripes: nearest and smooth sampling differ on every row.
        QImage stripes(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixel(x, y, (x + y / 3) % 2 ? qRgb(240, 200, 20) : qRgb(10, 40, 90));
        const QPixmap picture = QPixmap::fromImage(stripes);
        const Annotation line("line", BLUE, 6, {{20, 30}, {280, 170}});
        AnnotationCanvas zoomed(picture);
        zoomed.annotations.push_back(line);
        painted(zoomed);
        for (const double zoom : steps) {
            zoomed.set_zoom(zoom);
            painted(zoomed);
        }
        AnnotationCanvas fresh(picture, steps.last());
        fresh.annotations.push_back(line);
        const QImage wanted = painted(fresh);
        const auto largest_difference = [&] {
            const QImage shown = painted(zoomed);
            if (shown.size() != wanted.size())
                return 256;
            int most = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    for (int tolerance = most;
                         !near(shown.pixel(x, y), wanted.pixel(x, y), tolerance);)
                        most = ++tolerance;
            return most;
        };
        QTRY_VERIFY2(largest_difference() <= 1, qPrintable(QString::number(largest_difference())));
    }

    // Frame and handles keep their screen size at every zoom.
    void selection_handles_keep_their_screen_size_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }
    void selection_handles_keep_their_screen_size() {
        QFETCH(double, zoom);
        AnnotationCanvas canvas(solid_pixmap(200, 200, Qt::black), zoom);
        // A blur over black paints nothing of its own; its "tl" handle sits at (50, 50).
        canvas.annotations.emplace_back("blur", BLUE, 2, QList<QPointF>{{50, 50}, {150, 150}});
        canvas.select(0);
        const QImage image = painted(canvas);
        const int cx = static_cast<int>(50 * zoom), cy = cx;
        // From the centre of the white disc to the outer edge of its ring (2 px wide).
        int right = cx;
        while (qBlue(image.pixel(right + 1, cy)) > 100)
            ++right;
        QVERIFY2(right - cx >= 5 && right - cx <= 6, qPrintable(QString::number(right - cx)));
    }

    // A dashed blue frame: the picture shows between its dashes.
    void selection_frame_is_dashed_blue() {
        AnnotationCanvas canvas(solid_pixmap(200, 200, Qt::black));
        canvas.annotations.emplace_back("blur", BLUE, 2, QList<QPointF>{{50, 50}, {150, 150}});
        canvas.select(0);
        const QImage image = painted(canvas);
        int row = -1;
        for (int y = 40; y < 60 && row < 0; ++y)
            for (int x = 60; x < 90 && row < 0; ++x)
                if (qBlue(image.pixel(x, y)) > 40)
                    row = y;
        QVERIFY(row >= 0);
        int dashes = 0;
        bool on = false;
        for (int x = 60; x < 90; ++x) {
            const QRgb p = image.pixel(x, row);
            const bool lit = qBlue(p) > 40;
            if (lit) {
                QVERIFY2(qBlue(p) > qRed(p) + 20, qPrintable(QColor(p).name()));
                if (!on)
                    ++dashes;
            }
            on = lit;
        }
        QVERIFY2(dashes >= 3, qPrintable(QString::number(dashes)));
    }
};

QTEST_MAIN(TestCanvasView)
#include "test_canvas_view.moc"
