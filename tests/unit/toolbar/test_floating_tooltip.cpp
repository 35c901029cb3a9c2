/*
 * Hovers toolbar buttons by moving the real cursor and sending enter and leave events, then checks
 * when the tooltip appears, what it says and where it sits. The tip is one shared object, read
 * through FloatingToolTip::current(), which may be null. The two screen-edge tests for left and
 * right skip the hover and place the tip themselves with set_content() and show_at(). Because the
 * tip is not owned by a test's toolbar, cleanup() tears it down after each test so that the next
 * one starts without it.
 */
#include "editor/floating_tooltip.h"
#include "editor/tool_button.h"
#include "editor/toolbar.h"
#include "editor/tooltip_manager.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

using glimbrel::editor::AnnotationToolbar;
using glimbrel::editor::FloatingToolTip;
using glimbrel::editor::ToolButton;

namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The pointer moves onto the widget and the widget hears of it.
void enter(QWidget* widget) {
    // The cursor is moved to the same point that the event reports, so code that asks for the
    // pointer position and code that reads the event agree. sendEvent() delivers at once: the
    // widget has handled the event when enter() returns.
    QCursor::setPos(widget->mapToGlobal(QPoint(5, 5)));
    QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
}

// The pointer goes to the screen's bottom-right corner, away from every toolbar.
void leave(QWidget* widget) {
    // QRect::bottomRight() is the last pixel inside the area, so the point one pixel in from it is
    // still on the screen.
    QCursor::setPos(available().bottomRight() - QPoint(1, 1));
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

bool tip_visible() {
    // current() is null until a tip has been made and again after cleanup_tooltips(), so it is
    // tested before isVisible().
    return FloatingToolTip::current() && FloatingToolTip::current()->isVisible();
}

ToolButton* tool_button(AnnotationToolbar& bar, const QString& kind) {
    for (ToolButton* button : bar.findChildren<ToolButton*>())
        if (button->kind() == kind)
            return button;
    return nullptr;
}

// The mean x of the painted pixels 3 rows under the body: the arrow's centre as drawn.
double painted_arrow_x(FloatingToolTip* tip) {
    // That row crosses the arrow and nothing else of the tip. Counting alpha above 128 drops the
    // faint edge pixels: painted columns 10 to 14 give 60 / 5 = 12. The row is taken in widget
    // units but used on image pixels, which agree at a scale factor of 1.
    const QImage image = tip->grab().toImage();
    const int row = static_cast<int>(tip->body_rect().bottom()) + 3;
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, row)) > 128) {
            sum += x;
            ++count;
        }
    // The -1 for an empty row lies far from a real arrow position, so the comparisons within 1 px
    // fail when no arrow was drawn.
    return count ? sum / count : -1;
}

} // namespace

class TestFloatingToolTip : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each test function and after each data row, also when the test
    // failed.
    void cleanup() { glimbrel::editor::cleanup_tooltips(); }

    void shows_the_tools_texts_after_450_ms() {
        AnnotationToolbar bar;
        bar.move(50, 500);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        ToolButton* rect = tool_button(bar, "rect");

        QElapsedTimer clock;
        clock.start();
        enter(rect);
        // 300 ms is well short of the 450 ms delay, so a tip seen here came too early. The clock
        // started before enter(), so a slow machine can only lengthen the time measured below, not
        // fail the lower bound.
        QTest::qWait(300);
        QVERIFY(!tip_visible());
        QTRY_VERIFY_WITH_TIMEOUT(tip_visible(), 3000);
        QVERIFY(clock.elapsed() >= 450);

        FloatingToolTip* tip = FloatingToolTip::current();
        QCOMPARE(tip->label(), QString("Rectangle"));
        QCOMPARE(tip->shortcut(), QString("R"));
        QCOMPARE(tip->description(),
                 QString("Draw rectangles. Hold Shift for square. Hold Ctrl for filled. Hold Alt "
                         "to draw from center."));
        // Just above the button, arrow on its centre.
        const QPoint at = rect->mapToGlobal(QPoint(0, 0));
        // The widget ends 2 px above the button: with the button's top at 500 and a tip 100 high,
        // y is 500 - 100 + 4 - 6 = 398 and the tip ends at 498.
        QCOMPARE(tip->y(), at.y() - tip->height() + 4 - 6);
        // arrow_x() counts from the tip's left edge; adding x() turns it into a screen position
        // that can be compared with the button's centre.
        QCOMPARE(tip->x() + tip->arrow_x(), at.x() + rect->width() / 2);
        QVERIFY(!tip->isActiveWindow());

        leave(rect);
        // Checked without waiting, so the leave event itself has to hide the tip, not a later
        // timer.
        QVERIFY(!tip->isVisible());
    }

    void a_short_hover_shows_nothing_and_the_next_button_restarts_the_delay() {
        AnnotationToolbar bar;
        bar.move(50, 500);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        ToolButton* pen = tool_button(bar, "pen");
        ToolButton* line = tool_button(bar, "line");

        enter(pen);
        QTest::qWait(250);
        leave(pen);
        // The clock starts after the pointer has left the first button. If the 250 ms spent there
        // still counted, the tip would come about 200 ms from now and miss the 450 ms bound.
        QElapsedTimer clock;
        clock.start();
        enter(line);
        QTRY_VERIFY_WITH_TIMEOUT(tip_visible(), 3000);
        QVERIFY(clock.elapsed() >= 450);
        QCOMPARE(FloatingToolTip::current()->label(), QString("Line"));

        leave(line);
        // Longer than the delay, so a timer left running by the hover would have brought the tip
        // back by now.
        QTest::qWait(500);
        QVERIFY(!tip_visible());
    }

    void closing_the_window_under_the_pointer_hides_the_tooltip() {
        AnnotationToolbar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        enter(tool_button(bar, "ellipse"));
        QTRY_VERIFY_WITH_TIMEOUT(tip_visible(), 3000);
        // No leave event is sent here: closing the window has to be enough to hide the tip.
        bar.close();
        QVERIFY(!tip_visible());
    }

    void a_button_gone_before_the_delay_shows_nothing() {
        auto bar = std::make_unique<AnnotationToolbar>();
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        enter(tool_button(*bar, "blur"));
        // The toolbar and its button are destroyed while the delay is still running. The 600 ms
        // wait outlasts it, so a timer that still referred to the button would fire within this
        // test.
        bar.reset();
        QTest::qWait(600);
        QVERIFY(!tip_visible());
    }

    void shifted_left_at_the_right_edge_with_the_arrow_on_the_target_data() {
        QTest::addColumn<int>("target_width");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("tool button") << 36 << false;
        QTest::newRow("sliver at the very edge") << 4 << true;
    }
    void shifted_left_at_the_right_edge_with_the_arrow_on_the_target() {
        QFETCH(int, target_width);
        QFETCH(bool, clamped);
        FloatingToolTip* tip = FloatingToolTip::instance();
        tip->set_content("Numbering", "N", "Add numbered step markers.");
        // QRect::right() is the last column inside, hence the + 1 to make the target end flush
        // with the edge. With right() at 1919, a target 36 wide starts at 1884 and covers 1884 to
        // 1919.
        const QPoint target(available().right() + 1 - target_width, 400);
        tip->show_at(target, target_width);

        QCOMPARE(tip->x(), available().right() - 4 - tip->width());
        QCOMPARE(tip->y(), 400 - tip->height() + 4 - 6);
        const int centre = target.x() + target_width / 2;
        // arrow_x() tells where the target's centre is, even outside the tip. With right() at 1919
        // and a tip 200 wide, x is 1715; the 4 px sliver has its centre at 1918, so arrow_x() is
        // 203, past the tip's own width.
        QCOMPARE(tip->x() + tip->arrow_x(), centre);

        const QRectF body = tip->body_rect();
        // What is drawn differs from arrow_x() for the sliver: the painted arrow stops 6 px inside
        // the body's right side, so that it stays attached to the body.
        const double expected = clamped ? body.right() - 6 : tip->arrow_x();
        QVERIFY(qAbs(painted_arrow_x(tip) - expected) <= 1.0);
        QVERIFY(painted_arrow_x(tip) <= body.right() - 6 + 1);
    }

    void at_the_top_of_the_screen_it_drops_40_px_below_the_top_edge() {
        AnnotationToolbar bar;
        bar.move(available().left() + 40, available().top());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        ToolButton* crop = tool_button(bar, "crop");
        enter(crop);
        QTRY_VERIFY_WITH_TIMEOUT(tip_visible(), 3000);

        FloatingToolTip* tip = FloatingToolTip::current();
        const QPoint at = crop->mapToGlobal(QPoint(0, 0));
        // The 40 px count from the button's top, not from the screen's: a button at y 4 puts the
        // tip at 44.
        QCOMPARE(tip->y(), at.y() + 40);
        QCOMPARE(tip->x() + tip->arrow_x(), at.x() + crop->width() / 2);
        // Still pointing down from the bottom of the body.
        QVERIFY(qAbs(painted_arrow_x(tip) - tip->arrow_x()) <= 1.0);
    }

    void left_edge_keeps_4_px_in() {
        FloatingToolTip* tip = FloatingToolTip::instance();
        tip->set_content("Arrow + Text", "Shift+A", "Arrow with inline text label.");
        tip->show_at(QPoint(available().left(), 300), 36);
        // Centring on the target would push the tip off the screen, so x stops at 4 px in. The
        // target's centre is 36 / 2 = 18 px in, which leaves arrow_x() at 14.
        QCOMPARE(tip->x(), available().left() + 4);
        QCOMPARE(tip->x() + tip->arrow_x(), available().left() + 18);
    }

    void cleanup_twice_is_harmless_and_tooltips_work_after() {
        FloatingToolTip::instance()->show_at(QPoint(300, 300), 36);
        glimbrel::editor::cleanup_tooltips();
        QVERIFY(!FloatingToolTip::current());
        // The second call finds no tip to remove. The hover that follows shows that a new tip can
        // be made after the teardown.
        glimbrel::editor::cleanup_tooltips();

        AnnotationToolbar bar;
        bar.move(50, 500);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        enter(tool_button(bar, "marker"));
        QTRY_VERIFY_WITH_TIMEOUT(tip_visible(), 3000);
        QCOMPARE(FloatingToolTip::current()->label(), QString("Highlighter"));
    }
};

QTEST_MAIN(TestFloatingToolTip)
#include "test_floating_tooltip.moc"
