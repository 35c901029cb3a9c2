// The selection and its drag on their own: the move threshold, moving, resizing by handles
// and what clearing and removal do to the selection.
#include <QTest>

#include "editor/annotation_geometry.h"
#include "editor/selection_drag.h"

using glimbrel::editor::Annotation;
using glimbrel::editor::SelectionDrag;
using Mode = SelectionDrag::Mode;

// SelectionDrag knows annotations by index, while the annotation itself is passed to each call and
// changed in place by move() and resize(). No window or canvas is needed, and the tests read the
// result from the annotation's points or font size.
class TestSelectionDrag : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The text frame depends on font metrics. Where Arial is not installed, Qt then uses
        // Liberation Sans for it instead of choosing a fallback by itself.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    }

    void press_becomes_a_move_past_the_threshold_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("travel"); // screen pixels
        QTest::addColumn<bool>("moves");
        // The limit is counted in screen pixels and exactly 3 is still a press. At zoom 0.5, 3
        // pixels are 6 image units and do not move; at zoom 2, 4 pixels are only 2 units and do.
        QTest::newRow("3 px at 1") << 1.0 << 3.0 << false;
        QTest::newRow("3.5 px at 1") << 1.0 << 3.5 << true;
        QTest::newRow("3 px at 0.5") << 0.5 << 3.0 << false;
        QTest::newRow("4 px at 2") << 2.0 << 4.0 << true;
    }
    void press_becomes_a_move_past_the_threshold() {
        QFETCH(double, zoom);
        QFETCH(double, travel);
        QFETCH(bool, moves);
        const Annotation rect("rect", Qt::blue, 6, {{0, 0}, {50, 50}});
        SelectionDrag drag;
        // A press selects the annotation and already marks it as excluded, though the drag is
        // still pending and may turn out to be a mere click.
        drag.begin_move(2, rect, {10, 10});
        QCOMPARE(drag.selected(), 2);
        QCOMPARE(drag.excluded(), 2);
        QCOMPARE(drag.mode(), Mode::pending);
        // Dividing by the zoom turns screen travel into image units: 3 pixels at 0.5 put the
        // pointer at x = 16.
        QCOMPARE(drag.leaves_threshold(QPointF(10 + travel / zoom, 10), zoom), moves);
        QCOMPARE(drag.mode(), moves ? Mode::move : Mode::pending);
        // Only the crossing itself reports.
        if (moves)
            QVERIFY(!drag.leaves_threshold({90, 90}, zoom));
    }

    void move_carries_every_point_and_shift_keeps_one_axis_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QPointF>("offset");
        // The press at (5, 5) and the pointer at (35, 17) differ by (30, 12). Shift keeps the
        // larger part and drops the other, giving (30, 0).
        QTest::newRow("free") << Qt::KeyboardModifiers() << QPointF(30, 12);
        QTest::newRow("shift, mostly sideways")
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPointF(30, 0);
    }
    void move_carries_every_point_and_shift_keeps_one_axis() {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QPointF, offset);
        Annotation pen("pen", Qt::blue, 6, {{0, 0}, {5, 5}, {10, 0}});
        SelectionDrag drag;
        drag.begin_move(0, pen, {5, 5});
        drag.move(pen, QPointF(35, 17), modifiers);
        QCOMPARE(pen.points, (QList<QPointF>{QPointF(0, 0) + offset, QPointF(5, 5) + offset,
                                             QPointF(10, 0) + offset}));
    }

    void box_corner_handle_keeps_the_opposite_corner_data() {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("fixed");
        // The box spans x 10 to 60 and y 20 to 40, so dragging the top left corner must leave (60,
        // 40) in place.
        QTest::newRow("tl") << "tl" << QPointF(60, 40);
        QTest::newRow("tr") << "tr" << QPointF(10, 40);
        QTest::newRow("bl") << "bl" << QPointF(60, 20);
        QTest::newRow("br") << "br" << QPointF(10, 20);
    }
    void box_corner_handle_keeps_the_opposite_corner() {
        QFETCH(QString, handle);
        QFETCH(QPointF, fixed);
        // Corners given the wrong way round: the handles are those of the normalised box.
        Annotation box("ellipse", Qt::blue, 6, {{60, 40}, {10, 20}});
        SelectionDrag drag;
        drag.select(0);
        drag.begin_handle(box, handle, {0, 0});
        QCOMPARE(drag.mode(), Mode::handle);
        QCOMPARE(drag.excluded(), 0);
        drag.resize(box, {100, 100});
        // The order counts too: the dragged corner becomes the first point and the fixed one the
        // second, whichever handle was used.
        QCOMPARE(box.points, (QList<QPointF>{{100, 100}, fixed}));
    }

    void segment_handles_move_their_own_end() {
        Annotation arrow("arrow", Qt::blue, 6, {{0, 0}, {50, 50}});
        SelectionDrag drag;
        drag.select(0);
        drag.begin_handle(arrow, "start", {0, 0});
        drag.resize(arrow, {5, 7});
        QCOMPARE(arrow.points, (QList<QPointF>{{5, 7}, {50, 50}}));
        drag.finish();
        // The second drag starts after finish() without a new select(), and must build on the
        // point the first one moved.
        drag.begin_handle(arrow, "end", {50, 50});
        drag.resize(arrow, {70, 20});
        QCOMPARE(arrow.points, (QList<QPointF>{{5, 7}, {70, 20}}));
    }

    void text_grip_scales_with_vertical_motion_data() {
        QTest::addColumn<double>("dy"); // in heights of the text's frame
        QTest::addColumn<int>("font_size");
        // A drag of one frame height doubles the size from 40 to 80. Five heights upwards would go
        // negative and stops at 0.3 times 40, which is 12; ten heights downwards would give 440
        // and stops at 200.
        QTest::newRow("twice as tall") << 1.0 << 80;
        QTest::newRow("no shrinking below 0.3") << -5.0 << 12;
        QTest::newRow("never above 200") << 10.0 << 200;
    }
    void text_grip_scales_with_vertical_motion() {
        QFETCH(double, dy);
        QFETCH(int, font_size);
        Annotation text("text", Qt::blue, 6, {{20, 60}}, "Hi", 40);
        const QRectF frame = glimbrel::editor::text_bounding_rect(text);
        SelectionDrag drag;
        drag.select(0);
        const QPointF grip = frame.bottomRight();
        drag.begin_handle(text, "text_resize", grip);
        // The 300 units sideways must have no effect, since only vertical travel sets the scale.
        // The text's anchor point stays put as well.
        drag.resize(text, grip + QPointF(300, dy * frame.height()));
        QCOMPARE(text.font_size, font_size);
        QCOMPARE(text.points, (QList<QPointF>{{20, 60}}));
    }

    void clear_reports_a_left_out_annotation() {
        const Annotation rect("rect", Qt::blue, 6, {{0, 0}, {50, 50}});
        SelectionDrag drag;
        drag.select(1);
        // A plain selection excludes nothing, so clear() returns false. After begin_move() an
        // annotation was excluded, and true tells the caller that it is no longer left out.
        QVERIFY(!drag.clear());
        QCOMPARE(drag.selected(), -1);
        drag.begin_move(1, rect, {0, 0});
        QVERIFY(drag.clear());
        QCOMPARE(drag.mode(), Mode::none);
        QCOMPARE(drag.excluded(), -1);
    }

    void removal_keeps_the_selection_on_its_annotation_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("after");
        // Removing an annotation shifts those after it down by one, so index 3 becomes 2 when 1
        // goes. Removing the selected one leaves -1, meaning no selection, and a removal at 5
        // changes nothing.
        QTest::newRow("below") << 3 << 1 << 2;
        QTest::newRow("itself") << 3 << 3 << -1;
        QTest::newRow("above") << 3 << 5 << 3;
    }
    void removal_keeps_the_selection_on_its_annotation() {
        QFETCH(int, selected);
        QFETCH(int, removed);
        QFETCH(int, after);
        SelectionDrag drag;
        drag.select(selected);
        drag.removed(removed);
        QCOMPARE(drag.selected(), after);
    }
};

QTEST_MAIN(TestSelectionDrag)
#include "test_selection_drag.moc"
