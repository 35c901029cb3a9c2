// capture_screen and the overlay on the real X server at scale 1.
#include "capture/capture_screen.h"
#include "platform/screen_grab.h"
#include "selector_support.h"
#include "x11_support.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>

using glimbrel::capture::capture_screen;
using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

class TestX11Capture : public QObject {
    Q_OBJECT

    Quadrants window_;

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(set_scene("#204060", {{&window_, QRect(300, 200, 200, 100)}}));
    }

    void grabs_the_desktop_in_device_pixels() {
        const QImage shot = capture_screen();
        QCOMPARE(shot.size(), QSize(1920, 1080));
        QCOMPARE(shot.devicePixelRatio(), 1.0);
        QCOMPARE(shot.depth(), 32);
        const QRgb root = qRgb(0x20, 0x40, 0x60);
        QCOMPARE(shot.pixel(10, 1000), root);
        QCOMPARE(shot.pixel(299, 200), root);
        QCOMPARE(shot.pixel(300, 200), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(399, 249), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(400, 200), qRgb(0, 255, 0));
        QCOMPARE(shot.pixel(300, 250), qRgb(0, 0, 255));
        QCOMPARE(shot.pixel(499, 299), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(500, 299), root);
        QCOMPARE(shot.pixel(499, 300), root);
        // The padding byte is opaque, whatever the server left there.
        for (int y = 0; y < shot.height(); y += 97)
            QCOMPARE(qAlpha(reinterpret_cast<const QRgb*>(shot.constScanLine(y))[y % 1920]), 255);
        // The same pixels as the toolkit's own (slower) grab of the screen.
        const QImage qt = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        QCOMPARE(shot.convertToFormat(QImage::Format_RGB32), qt);
    }

    // The memory kept for the next grab is let go between captures; a screenshot still
    // held keeps its pixels, and the next grab is as good as before.
    void released_grab_buffers_leave_held_screenshots_intact() {
        const QImage held = capture_screen();
        const QImage pixels = held.copy();
        glimbrel::platform::release_grab_buffers();
        QCOMPARE(held, pixels);
        const QImage next = capture_screen();
        glimbrel::platform::release_grab_buffers();
        QCOMPARE(next, pixels);
        QCOMPARE(held, pixels);
    }

    void drag_click_and_escape_with_the_real_mouse() {
        const QImage shot = capture_screen();
        struct Case {
            QStringList gesture;
            QRect expected; // null: the whole desktop
        };
        const QList<Case> cases{
            {{"mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "150", "mousemove",
              "299", "199", "mouseup", "1"},
             QRect(100, 100, 200, 100)},
            {{"mousemove", "1919", "1079", "mousedown", "1", "mousemove", "1700", "900",
              "mousemove", "1500", "1000", "mouseup", "1"},
             QRect(1500, 1000, 420, 80)},
            {{"mousemove", "640", "480", "click", "1"}, QRect()},
        };
        for (const Case& c : cases) {
            auto selector = std::make_unique<RegionSelector>(shot);
            QSignalSpy selected(selector.get(), &RegionSelector::region_selected);
            selector->show();
            QVERIFY(QTest::qWaitForWindowExposed(selector.get()));
            QTest::qWait(60); // the overlay takes the mouse 30 ms after it shows
            QVERIFY(xdotool(c.gesture));
            QTRY_COMPARE(selected.count(), 1);
            const auto picture = selected.at(0).at(0).value<QImage>();
            QCOMPARE(picture, c.expected.isNull() ? shot : shot.copy(c.expected));
            QVERIFY(!selector->isVisible());
        }

        auto selector = std::make_unique<RegionSelector>(shot);
        QSignalSpy cancelled(selector.get(), &RegionSelector::cancelled);
        selector->show();
        QVERIFY(QTest::qWaitForWindowExposed(selector.get()));
        QTest::qWait(60);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_COMPARE(cancelled.count(), 1);
        QVERIFY(!selector->isVisible());
    }

    // On screen the overlay is the screenshot dimmed, pixel for pixel; the selection bright.
    void overlay_shows_the_frozen_picture() {
        const QImage shot = capture_screen();
        window_.hide();
        RegionSelector selector(shot);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QTest::qWait(60);
        // Out to 600, 400 and back: what was bright and is no longer must be dim again.
        QVERIFY(xdotool({"mousemove", "320", "220", "mousedown", "1", "mousemove", "600", "400"}));
        QTRY_COMPARE(selector.drag_rect().value_or(QRect()).bottomRight(), QPoint(601, 401));
        QTest::qWait(50);
        QVERIFY(xdotool({"mousemove", "450", "280"}));
        QTRY_COMPARE(selector.drag_rect().value_or(QRect()).bottomRight(), QPoint(451, 281));
        QTest::qWait(100);
        const QImage shown = capture_screen();
        QVERIFY(xdotool({"mouseup", "1"}));
        QCOMPARE(shown.pixel(350, 250), shot.pixel(350, 250));
        QCOMPARE(shown.pixel(319, 250), qRgb(0, 120, 255));
        // The magnifier beside the pointer covers what lies under it.
        const QRect loupe = selector.loupe_rect().value_or(QRect()).translated(-1, -1);
        for (QPoint p : {QPoint(0, 0), QPoint(310, 210), QPoint(460, 290), QPoint(590, 390),
                         QPoint(500, 250), QPoint(350, 350), QPoint(1919, 1079)})
            QVERIFY2(loupe.contains(p) || dimmed_from(shown.pixel(p), shot.pixel(p)),
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        window_.show();
    }
};

QTEST_MAIN(TestX11Capture)
#include "test_x11_capture.moc"
