// The wheel's steps on a pin stop at their limits (zoom 10 to 400 %, opacity 20 to 100 %),
// and zooming never steps over 1:1, so the wheel always finds the picture's own size again.
// The end-to-end test covers one notch each way; these are the ends it does not reach.
#include "pin/pin_geometry.h"

#include <QTest>

using namespace glimbrel::pin;

class TestPinGeometry : public QObject {
    Q_OBJECT

  private slots:
    void wheel_steps_stop_at_their_limits_data() {
        QTest::addColumn<bool>("zoom");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("to");
        QTest::newRow("zoom in at 400 %") << true << 4.0 << 120 << 4.0;
        QTest::newRow("zoom in past 400 %") << true << 3.9 << 240 << 4.0;
        QTest::newRow("zoom out at 10 %") << true << 0.1 << -120 << 0.1;
        QTest::newRow("zoom out past 10 %") << true << 0.105 << -480 << 0.1;
        QTest::newRow("zoom in stops at 1:1") << true << 0.95 << 120 << 1.0;
        QTest::newRow("zoom out stops at 1:1") << true << 1.05 << -120 << 1.0;
        QTest::newRow("zoom from 1:1") << true << 1.0 << 120 << 1.1;
        QTest::newRow("fade at 20 %") << false << 0.2 << -120 << 0.2;
        QTest::newRow("fade past 20 %") << false << 0.22 << -240 << 0.2;
        QTest::newRow("opaque at 100 %") << false << 1.0 << 120 << 1.0;
        QTest::newRow("fade a notch") << false << 1.0 << -120 << 0.95;
    }
    void wheel_steps_stop_at_their_limits() {
        QFETCH(bool, zoom);
        QFETCH(double, from);
        QFETCH(int, delta);
        QFETCH(double, to);
        QCOMPARE(zoom ? zoomed(from, delta) : faded(from, delta), to);
    }

    // The picture point under the pointer stays there; a picture wider than the screen keeps
    // its top-left corner on it.
    void zoom_about_and_kept_inside() {
        const QRectF zoomed_in = zoom_about(QRectF(100, 100, 200, 100), 1.0, 2.0, {150, 120});
        QCOMPARE(zoomed_in, QRectF(50, 80, 400, 200));
        const QRect screen(0, 0, 1920, 1080);
        QCOMPARE(kept_inside(QRect(1800, -20, 300, 200), screen), QRect(1620, 0, 300, 200));
        QCOMPARE(kept_inside(QRect(-50, 900, 2000, 300), screen), QRect(0, 780, 2000, 300));
    }
};

QTEST_MAIN(TestPinGeometry)
#include "test_pin_geometry.moc"
