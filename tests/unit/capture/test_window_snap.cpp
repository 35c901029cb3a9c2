// Selection edges against window edges: which window lies under a point, which one a
// selection was taken of, and how far an edge reaches for a window's edge.
#include "capture/window_snap.h"

#include <QTest>

using glimbrel::capture::snapped;
using glimbrel::capture::window_at;
using glimbrel::capture::window_of;

namespace {

// Two windows: one at (100, 100) of 200 x 150, over another at (250, 200) of 300 x 200.
const std::vector<QRect> WINDOWS = {QRect(100, 100, 200, 150), QRect(250, 200, 300, 200)};
// A small window over the middle of a large one.
const std::vector<QRect> STACKED = {QRect(100, 100, 100, 100), QRect(0, 0, 300, 300)};

} // namespace

class TestWindowSnap : public QObject {
    Q_OBJECT

  private slots:
    void snaps_edges_in_reach_data() {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("all four edges 8 px off: exactly the window")
            << QRect(92, 108, 216, 134) << QRect(100, 100, 200, 150);
        QTest::newRow("9 px off: nothing moves")
            << QRect(91, 91, 218, 168) << QRect(91, 91, 218, 168);
        // The right edge at 296 lies 4 px from the first window's (300) and 46 from the
        // second's left (250): the nearer one wins.
        QTest::newRow("the nearest edge wins") << QRect(20, 20, 276, 20) << QRect(20, 20, 280, 20);
        QTest::newRow("onto the edges of the window below")
            << QRect(245, 205, 310, 190) << QRect(250, 200, 300, 200);
        QTest::newRow("a sliver that would collapse keeps its edges")
            << QRect(97, 500, 5, 10) << QRect(97, 500, 5, 10);
    }
    void snaps_edges_in_reach() {
        QFETCH(QRect, selection);
        QTEST(snapped(selection, WINDOWS), "expected");
    }

    void the_topmost_window_under_a_point() {
        QCOMPARE(window_at(QPoint(260, 210), WINDOWS), WINDOWS[0]);
        QCOMPARE(window_at(QPoint(300, 210), WINDOWS), WINDOWS[1]); // past the first's last column
        QCOMPARE(window_at(QPoint(10, 10), WINDOWS), std::nullopt);
    }

    void the_window_a_selection_was_taken_of_data() {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("the frame of the window below, its middle covered") << STACKED[1] << 1;
        QTest::newRow("the middle where both lie: the top one") << QRect(50, 50, 200, 200) << 0;
        QTest::newRow("the middle on the window below alone") << QRect(0, 0, 60, 60) << 1;
        QTest::newRow("the bare desktop") << QRect(400, 400, 50, 50) << -1;
    }
    void the_window_a_selection_was_taken_of() {
        QFETCH(QRect, selection);
        QFETCH(int, expected);
        const auto found = window_of(selection, STACKED);
        QCOMPARE(found ? int(*found) : -1, expected);
    }
};

QTEST_APPLESS_MAIN(TestWindowSnap)
#include "test_window_snap.moc"
