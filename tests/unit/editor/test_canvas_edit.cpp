// Edits of the selection from the editor's keys, and the numbering of step markers.
#include "canvas_test_bed.h"
#include "pointer.h"

#include <QSignalSpy>
#include <QTest>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::BLUE;
using glimbrel::test::painted;
using glimbrel::test::Pointer;
using Points = QList<QPointF>;

namespace {

// The spots lie 100 px apart, so each click places a new marker instead of picking up its
// neighbour. Marker n stands at SPOTS[n - 1].
const QPointF SPOTS[] = {{60, 60}, {160, 60}, {260, 60}};

// The numbers come in list order, so a comparison also checks that a copy is appended after the
// existing markers.
QList<int> numbers(const AnnotationCanvas& canvas) {
    QList<int> result;
    for (const Annotation& ann : canvas.annotations)
        result << ann.number;
    return result;
}

} // namespace

// QObject has to stay the first base, as moc requires. The `black` screenshot that the tests hand
// to the canvas is inherited from the test bed.
class TestCanvasEdit : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

  private slots:
    // Markers 1, 2, 3 are placed by clicks; a click on a marker picks it up instead.
    void numbering_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("actions"); // d<n>: delete marker n, c<n>: duplicate it
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("next");
        // The next number is one more than the highest left, and gaps are not refilled: without 2,
        // the markers 1 and 3 give 4. Deleting 3 itself lets the number fall back to 3, and an
        // empty canvas starts again at 1.
        QTest::newRow("delete 2") << 1.0 << "d2" << QList<int>{1, 3} << 4;
        QTest::newRow("delete 3") << 0.5 << "d3" << QList<int>{1, 2} << 3;
        // A copied marker does not keep its number but takes the next free one: the copy of 1
        // becomes 4, and 5 is then next.
        QTest::newRow("duplicate 1") << 2.0 << "c1" << QList<int>{1, 2, 3, 4} << 5;
        QTest::newRow("delete 2 then duplicate 1") << 1.0 << "d2 c1" << QList<int>{1, 3, 4} << 5;
        QTest::newRow("delete all") << 1.0 << "d1 d2 d3" << QList<int>{} << 1;
    }
    void numbering() {
        QFETCH(double, zoom);
        QFETCH(QString, actions);
        QFETCH(QList<int>, left);
        QFETCH(int, next);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool("number");
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        Pointer pointer(canvas);
        for (const QPointF spot : SPOTS)
            pointer.click(spot);
        QCOMPARE(numbers(canvas), (QList<int>{1, 2, 3}));
        QCOMPARE(canvas.history().undo_count(), 3u);
        // Placing a marker also selects it, so the last one, at index 2, is the selection here.
        QCOMPARE(canvas.selected_index(), 2);
        for (const QString& action : actions.split(' ')) {
            // Delete and duplicate work on the selection, so the marker is picked by a click
            // first. The number tool is still active: a click that missed would place another
            // marker. Deleting does not move the rest, so the spot of marker n stays valid.
            pointer.click(SPOTS[action.mid(1).toInt() - 1]);
            QCOMPARE(canvas.annotations.size(), numbers(canvas).size());
            if (action[0] == QLatin1Char('d'))
                canvas.delete_selected();
            else
                canvas.duplicate_selected();
        }
        QCOMPARE(numbers(canvas), left);
        QCOMPARE(canvas.next_number(), next);
        // This spot is clear of the markers and their copies, so the click places a new one.
        pointer.click(QPointF(200, 200));
        QCOMPARE(canvas.annotations.back().number, next);
        // Undoing the last placement gives its number back.
        canvas.undo();
        QCOMPARE(canvas.next_number(), next);
    }

    void duplicate_copies_every_field_shifted() {
        AnnotationCanvas canvas(black);
        // The values are chosen to be distinctive, so that a field not carried over to the copy
        // would show. Adding to the list directly records no undo step.
        canvas.annotations.emplace_back("rect", BLUE, 9, Points{{40, 40}, {120, 100}}, "kept", 55,
                                        7, true);
        canvas.select(0);
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        canvas.duplicate_selected();
        QCOMPARE(added.count(), 1);
        // The copy goes to the end of the list and takes over the selection from the original.
        QCOMPARE(canvas.selected_index(), 1);
        const Annotation& copy = canvas.annotations[1];
        QCOMPARE(glimbrel::editor::kind_name(copy.tool), QStringLiteral("rect"));
        QCOMPARE(copy.color, BLUE);
        QCOMPARE(copy.width, 9);
        // Both points move by 15 px right and down: (40, 40) becomes (55, 55) and (120, 100)
        // becomes (135, 115).
        QCOMPARE(copy.points, (Points{{55, 55}, {135, 115}}));
        QCOMPARE(copy.text, QStringLiteral("kept"));
        QCOMPARE(copy.font_size, 55);
        QCOMPARE(copy.number, 7);
        QVERIFY(copy.filled);
        // The 7 belongs to a rectangle, and only step markers count towards the next number. That
        // is also why the copy could keep it.
        QCOMPARE(canvas.next_number(), 1);
        QCOMPARE(canvas.history().undo_count(), 1u);
    }

    void every_nudge_is_a_step_of_its_own() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("rect", BLUE, 6, Points{{40, 40}, {120, 100}}, "", 24, 0,
                                        true);
        canvas.select(0);
        canvas.nudge_selected(1, 0);
        canvas.nudge_selected(0, -10);
        // The two nudges add up: (40, 40) goes to (41, 40) and then to (41, 30).
        QCOMPARE(canvas.annotations[0].points, (Points{{41, 30}, {121, 90}}));
        QCOMPARE(canvas.history().undo_count(), 2u);
        // The box now starts at y = 30. Before the nudges its 6 px outline reached up only to
        // about y = 37, so blue at y = 35 proves that the picture followed the points.
        QVERIFY(qBlue(painted(canvas).pixel(80, 35)) > 150);
        // One undo takes back the second nudge alone: y returns to 40 while x stays at 41.
        canvas.undo();
        QCOMPARE(canvas.annotations[0].points, (Points{{41, 40}, {121, 100}}));
    }

    void delete_removes_the_selection() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("rect", BLUE, 6, Points{{40, 40}, {120, 100}}, "", 24, 0,
                                        true);
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{200, 200}, {300, 200}});
        canvas.select(0);
        canvas.delete_selected();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(glimbrel::editor::kind_name(canvas.annotations[0].tool), QStringLiteral("line"));
        // The line has moved down to index 0, the index that was selected, but it must not inherit
        // the selection.
        QCOMPARE(canvas.selected_index(), -1);
        // This is the centre of the deleted filled box, which has to be gone from the picture too.
        QCOMPARE(painted(canvas).pixel(80, 70), qRgb(0, 0, 0));
        canvas.undo();
        QCOMPARE(canvas.annotations.size(), 2u);
    }

    // Without a selection the edits record nothing.
    void edits_need_a_selection() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{200, 200}, {300, 200}});
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        canvas.delete_selected();
        canvas.nudge_selected(5, 5);
        canvas.duplicate_selected();
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.annotations[0].points, (Points{{200, 200}, {300, 200}}));
        QVERIFY((canvas.history().undo_count() == 0));
        QCOMPARE(added.count(), 0);
    }

    // Undo in the middle of a drag must not leave the picked annotation out of the picture.
    void undo_during_a_drag_puts_everything_back_in_the_picture() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("rect", BLUE, 6, Points{{40, 40}, {120, 100}}, "", 24, 0,
                                        true);
        canvas.annotations.emplace_back("rect", Qt::green, 6, Points{{60, 60}, {140, 120}}, "", 24,
                                        0, true);
        Pointer pointer(canvas);
        // x = 40 is the left edge of the blue box and 20 px short of the green one, so the blue
        // box at index 0 is picked up.
        pointer.press(QPointF(40, 70));
        pointer.move(QPointF(50, 70));
        canvas.undo();
        // The button is still down after the undo. These later events must not carry the restored
        // box along.
        pointer.move(QPointF(60, 70));
        pointer.release(QPointF(60, 70));
        // -1 means that no annotation is held out of the picture for a drag.
        QCOMPARE(canvas.drag().excluded(), -1);
        QCOMPARE(canvas.annotations[0].points, (Points{{40, 40}, {120, 100}}));
        // The green box stays on top of the blue one where they overlap.
        QVERIFY(qGreen(painted(canvas).pixel(100, 90)) > 150);
    }
};

// The macro creates the application object before the test object, which the pixmaps and the
// canvas widget need.
QTEST_MAIN(TestCanvasEdit)
#include "test_canvas_edit.moc"
