// The real X server at scale factor 1.5: Qt sees a 1280 x 720 screen, the screenshot and
// the selection are in the 1920 x 1080 device pixels, and the overlay shows them 1:1.
#include "capture/capture_screen.h"
#include "selector_support.h"
#include "x11_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using glimbrel::capture::capture_screen;
using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

class TestX11CaptureHidpi : public QObject {
    Q_OBJECT

    Quadrants window_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 720));
        // Device pixels 300,150 .. 600,300.
        QVERIFY(set_scene("#406020", {{&window_, QRect(200, 100, 200, 100)}}));
    }

    void selection_is_exact_in_device_pixels() {
        const QImage shot = capture_screen();
        QCOMPARE(shot.size(), QSize(1920, 1080));
        QCOMPARE(shot.devicePixelRatio(), 1.0);
        QCOMPARE(shot.pixel(300, 150), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(599, 299), qRgb(255, 255, 255));

        RegionSelector selector(shot);
        QCOMPARE(selector.inner_geometry(), QRect(0, 0, 1280, 720));
        QSignalSpy selected(&selector, &RegionSelector::region_selected);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::qWait(60);
        // The pointer covers device pixels 450..599 x 240..314. A logical pixel is 1.5 device
        // pixels, so the selection may reach at most one device pixel beyond each end.
        QVERIFY(xdotool({"mousemove", "450", "240", "mousedown", "1", "mousemove", "520", "280",
                         "mousemove", "599", "314"}));
        QTRY_VERIFY(selector.drag_rect());
        QTRY_VERIFY(selector.drag_rect()->width() > 90);
        QTest::qWait(100);
        const QImage shown = capture_screen();
        const QString label_shown = selector.label_text(*selector.drag_rect());
        const QRect loupe_shown = selector.loupe_rect().value_or(QRect());
        QVERIFY(xdotool({"mouseup", "1"}));
        QTRY_COMPARE(selected.count(), 1);

        const QRect rect = selector.last_selected_rect().value_or(QRect());
        QVERIFY2(rect.left() >= 449 && rect.left() <= 450,
                 qPrintable(QString::number(rect.left())));
        QVERIFY2(rect.right() >= 599 && rect.right() <= 600,
                 qPrintable(QString::number(rect.right())));
        QVERIFY2(rect.top() >= 239 && rect.top() <= 240, qPrintable(QString::number(rect.top())));
        QVERIFY2(rect.bottom() >= 314 && rect.bottom() <= 315,
                 qPrintable(QString::number(rect.bottom())));
        QCOMPARE(label_shown, QStringLiteral("%1 × %2").arg(rect.width()).arg(rect.height()));
        QCOMPARE(selected.at(0).at(0).value<QImage>(), shot.copy(rect));

        // What the overlay showed bright is exactly what was handed over; around it, and
        // everywhere else, the frozen picture dimmed without any shift or resampling.
        const QRect inside = rect.adjusted(3, 3, -3, -3);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                QCOMPARE(shown.pixel(x, y), shot.pixel(x, y));
        const QRect around = rect.adjusted(-3, -3, 3, 3);
        const QRect label(rect.left(), rect.top() - 40, 140, 40);
        // The magnifier beside the pointer, in device pixels.
        const QRect loupe = QRectF(QRectF(loupe_shown).translated(-1, -1).topLeft() * 1.5,
                                   QSizeF(loupe_shown.size()) * 1.5)
                                .toAlignedRect()
                                .adjusted(-3, -3, 3, 3);
        for (int y = 0; y < 1080; y += 3)
            for (int x = 0; x < 1920; x += 5)
                if (!around.contains(x, y) && !label.contains(x, y) && !loupe.contains(x, y))
                    QVERIFY2(dimmed_from(shown.pixel(x, y), shot.pixel(x, y)),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
};

QTEST_MAIN(TestX11CaptureHidpi)
#include "test_x11_capture_hidpi.moc"
