// Drawing with the pointer: new annotations, the modifier rules, crop, and moving a picked
// annotation past the threshold, at zoom 0.5, 1 and 2.
#include "canvas_test_bed.h"
#include "pointer.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::BLUE;
using glimbrel::test::near;
using glimbrel::test::painted;
using glimbrel::test::Pointer;
using glimbrel::test::solid_pixmap;
using Mods = Qt::KeyboardModifiers;

namespace {

// All three are powers of two, so dividing a screen distance by the zoom is exact and the expected
// points carry no rounding error.
const double ZOOMS[] = {0.5, 1.0, 2.0};

// Every pixel tells where it is, so a cut-out shows which part of the image it came from.
QPixmap gradient_pixmap(int width, int height) {
    // Red is the column and green the row, both modulo 256, and blue adds 100 for each full 256
    // columns. Pixel (350, 250) is therefore (94, 250, 100). Nothing marks rows past 255, so row
    // 256 looks like row 0; probes have to stay above that.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, x / 256 * 100));
    return QPixmap::fromImage(image);
}

// Takes a point in image coordinates and scales it to a canvas pixel: (80, 80) at zoom 0.5 reads
// pixel (40, 40). The canvas is painted anew at each call, so the answer follows whatever changed
// in between.
QRgb shown_at(AnnotationCanvas& canvas, QPointF image_point) {
    return painted(canvas).pixel((image_point * canvas.zoom()).toPoint());
}

} // namespace

// QTest runs each test slot once per row of the table that its "_data" slot fills, and every run
// builds its own canvas, so no selection or undo history passes from one row to the next. Pointer
// positions are given in image coordinates throughout; a distance meant in screen pixels has to be
// divided by the zoom first.
class TestCanvasDrawing : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

  private slots:
    // The threshold is measured on the screen, so the same 3 and 4 pixels must decide at every
    // zoom, though 4 pixels are 8 image units at zoom 0.5 and only 2 at zoom 2.
    void move_starts_past_the_threshold_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("travel"); // screen pixels
        QTest::addColumn<bool>("moved");
        for (const double zoom : ZOOMS) {
            const QByteArray z = QByteArray::number(zoom);
            QTest::newRow("3 px at " + z) << zoom << 3 << false;
            QTest::newRow("4 px at " + z) << zoom << 4 << true;
        }
    }
    void move_starts_past_the_threshold() {
        QFETCH(double, zoom);
        QFETCH(int, travel);
        QFETCH(bool, moved);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.emplace_back("rect", BLUE, 6, QList<QPointF>{{40, 40}, {200, 160}});
        Pointer pointer(canvas);
        const QPointF edge(40, 100);
        pointer.press(edge);
        QCOMPARE(canvas.selected_index(), 0);
        // The press already selects the annotation, but the drag stays pending until the pointer
        // has travelled far enough, so a mere click leaves neither a shift nor an undo step.
        QCOMPARE(canvas.drag().mode(), glimbrel::editor::SelectionDrag::Mode::pending);
        const QPointF to = edge + QPointF(travel / zoom, 0);
        pointer.move(to);
        QCOMPARE(canvas.history().undo_count(), moved ? 1u : 0u);
        // Once past the threshold the annotation follows the whole travel, not just the part
        // beyond it. At zoom 2, 4 pixels are 2 units and the left side goes from 40 to 42.
        const double shift = moved ? travel / zoom : 0;
        QCOMPARE(canvas.annotations[0].points[0], QPointF(40 + shift, 40));
        QCOMPARE(canvas.annotations[0].points[1], QPointF(200 + shift, 160));
        pointer.release(to);
        QCOMPARE(canvas.drag().mode(), glimbrel::editor::SelectionDrag::Mode::none);
        // An excluded index of -1 means that no annotation is held by a drag; release has to
        // return to it whether or not anything moved.
        QCOMPARE(canvas.drag().excluded(), -1);
        QCOMPARE(canvas.selected_index(), 0);
        // The release adds no step of its own, so a completed move is undone by a single undo.
        QCOMPARE(canvas.history().undo_count(), moved ? 1u : 0u);
    }

    void moved_annotation_shows_at_its_new_place_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("shift");
        for (const double zoom : ZOOMS) {
            const QByteArray z = QByteArray::number(zoom);
            QTest::newRow("free at " + z) << zoom << false;
            QTest::newRow("Shift keeps the axis at " + z) << zoom << true;
        }
    }
    void moved_annotation_shows_at_its_new_place() {
        QFETCH(double, zoom);
        QFETCH(bool, shift);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.emplace_back("rect", BLUE, 6, QList<QPointF>{{40, 40}, {120, 120}},
                                        QString(), 24, 0, true);
        Pointer pointer(canvas);
        const Mods mods = shift ? Mods(Qt::ShiftModifier) : Mods();
        // Even a filled box is picked up by its edge only.
        const QPointF grip(40, 80), to(240, 120), old_centre(80, 80);
        // The grip is on the left side of the box, and the pointer goes 200 right and 40 down from
        // it. The move to the halfway point passes the threshold, so the second one continues a
        // move already under way.
        pointer.press(grip);
        pointer.move((grip + to) / 2, mods);
        pointer.move(to, mods);
        // Shift keeps the larger part of the travel and drops the other: (200, 40) becomes (200,
        // 0), which puts the centre at (280, 80) instead of (280, 120).
        const QPointF centre = old_centre + (shift ? QPointF(200, 0) : QPointF(200, 40));
        QVERIFY(qBlue(shown_at(canvas, centre)) > 150);
        // The box is now 240 to 320 wide and clear of its old centre, so any blue here would be a
        // copy left behind. Both places are checked during the drag and again after release,
        // because the annotation is excluded only while it is dragged.
        QCOMPARE(shown_at(canvas, old_centre), qRgb(0, 0, 0));
        QCOMPARE(canvas.cursor().shape(), Qt::SizeAllCursor);
        pointer.release(to, mods);
        QVERIFY(qBlue(shown_at(canvas, centre)) > 150);
        QCOMPARE(shown_at(canvas, old_centre), qRgb(0, 0, 0));
        QCOMPARE(canvas.history().undo_count(), 1u);
        // Both moves belong to one step, so a single undo brings the box all the way back rather
        // than to the halfway point.
        canvas.undo();
        QVERIFY(qBlue(shown_at(canvas, old_centre)) > 150);
        QCOMPARE(shown_at(canvas, centre), qRgb(0, 0, 0));
    }

    // Only a handle records its undo step at the press; picking up an annotation waits for
    // the pointer to travel.
    void press_on_a_handle_records_a_step_at_once_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<bool>("handle");
        // "br" sits at (200, 160); handles are picked within 8 screen pixels.
        QTest::newRow("edge at 1") << 1.0 << QPointF(150, 80) << false;
        // The distance is converted to image units: 7 pixels are 14 units at zoom 0.5, giving x =
        // 214, and 3.5 units at zoom 2, giving 203.5. In the last row 9 pixels are 4.5 units, too
        // far for the handle but still close enough to pick up the box by its edge.
        QTest::newRow("7 px off br at 0.5") << 0.5 << QPointF(214, 160) << true;
        QTest::newRow("7 px off br at 2") << 2.0 << QPointF(203.5, 160) << true;
        QTest::newRow("9 px off br at 2 is the edge") << 2.0 << QPointF(204.5, 160) << false;
    }
    void press_on_a_handle_records_a_step_at_once() {
        QFETCH(double, zoom);
        QFETCH(QPointF, target);
        QFETCH(bool, handle);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.emplace_back("rect", BLUE, 2, QList<QPointF>{{100, 80}, {200, 160}});
        Pointer pointer(canvas);
        // The click on the top side selects the box first, so the press under test meets an
        // annotation that is already selected. It must leave the history empty, or the counts
        // below would start from the wrong number.
        pointer.click(QPointF(150, 80));
        QCOMPARE(canvas.selected_index(), 0);
        QVERIFY((canvas.history().undo_count() == 0));
        pointer.press(target);
        QCOMPARE(canvas.history().undo_count(), handle ? 1u : 0u);
        QCOMPARE(canvas.drag().mode(), handle ? glimbrel::editor::SelectionDrag::Mode::handle
                                              : glimbrel::editor::SelectionDrag::Mode::pending);
        // The annotation is excluded from the press on in both modes, even while the move is only
        // pending.
        QCOMPARE(canvas.drag().excluded(), 0);
        pointer.release(target);
        // Pressing a handle and letting go without moving still leaves its one step, although the
        // points stay as they were.
        QCOMPARE(canvas.history().undo_count(), handle ? 1u : 0u);
        QCOMPARE(canvas.annotations[0].points, (QList<QPointF>{{100, 80}, {200, 160}}));
        QCOMPARE(canvas.drag().excluded(), -1);
    }

    void short_shapes_are_dropped_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<bool>("kept");
        // The length is counted in image units whatever the zoom: 3 units are dropped even at zoom
        // 2, where they are 6 screen pixels, while 5.7 units are kept at zoom 0.5, where they are
        // fewer than 3. The limit lies between the 3 that is dropped and the 3.5 that is kept. For
        // boxes the row names give the diagonal, so (2, 2) is 2.8.
        QTest::newRow("arrow of 3 px at 1") << 1.0 << "arrow" << QPointF(3, 0) << false;
        QTest::newRow("line of 3.5 px at 2") << 2.0 << "line" << QPointF(3.5, 0) << true;
        QTest::newRow("rect of 2.8 px at 1") << 1.0 << "rect" << QPointF(2, 2) << false;
        QTest::newRow("ellipse of 5.7 px at 0.5") << 0.5 << "ellipse" << QPointF(4, 4) << true;
        QTest::newRow("ellipse of 2.8 px at 0.5") << 0.5 << "ellipse" << QPointF(2, 2) << false;
        QTest::newRow("blur of 3 px at 2") << 2.0 << "blur" << QPointF(0, 3) << false;
        // Freehand strokes have no least length: a click without any travel is kept as a dot.
        QTest::newRow("pen click at 1") << 1.0 << "pen" << QPointF() << true;
        QTest::newRow("highlighter click at 2") << 2.0 << "marker" << QPointF() << true;
    }
    void short_shapes_are_dropped() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        QFETCH(QPointF, travel);
        QFETCH(bool, kept);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool(tool);
        // The spy has to be connected before the press, since it counts only the signals sent
        // after it was made.
        QSignalSpy added(&canvas, &AnnotationCanvas::annotation_added);
        Pointer pointer(canvas);
        const QPointF start(100, 100);
        pointer.press(start);
        QVERIFY(canvas.drawing);
        // The click rows send no move at all, so the press and release alone have to yield the
        // annotation.
        if (!travel.isNull())
            pointer.move(start + travel);
        pointer.release(start + travel);
        QVERIFY(!canvas.drawing);
        QVERIFY(!canvas.current_ann);
        QCOMPARE(canvas.annotations.size(), kept ? 1u : 0u);
        QCOMPARE(canvas.history().undo_count(), kept ? 1u : 0u);
        QCOMPARE(added.count(), kept ? 1 : 0);
        // A kept shape is selected at once, while a dropped one leaves no selection, no undo step
        // and no signal.
        QCOMPARE(canvas.selected_index(), kept ? 0 : -1);
        // A click is stored as two equal points, so a stroke has a first and a last point even
        // without travel.
        if (kept && travel.isNull())
            QCOMPARE(canvas.annotations[0].points, (QList<QPointF>{start, start}));
    }

    void crop_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QSize>("size"); // empty: nothing emitted
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("color");
        // A default QSize is invalid and counts as empty, which is how the test knows that the row
        // expects no crop.
        const QSize none;
        // Both sides must be longer than 10 image units. 10 x 50 fails on its width and 50 x 10 on
        // its height, although the latter is 100 x 20 pixels on the screen at zoom 2; 12 x 12
        // passes at zoom 0.5, where it covers only 6 x 6.
        QTest::newRow("10 x 50 at 1")
            << 1.0 << QPointF(100, 100) << QPointF(110, 150) << none << QPoint() << QColor();
        QTest::newRow("50 x 10 at 2")
            << 2.0 << QPointF(100, 100) << QPointF(150, 110) << none << QPoint() << QColor();
        QTest::newRow("11 x 11 at 1") << 1.0 << QPointF(100, 100) << QPointF(111, 111)
                                      << QSize(11, 11) << QPoint(0, 0) << QColor(100, 100, 0);
        QTest::newRow("12 x 12 at 0.5") << 0.5 << QPointF(100, 100) << QPointF(112, 112)
                                        << QSize(12, 12) << QPoint(3, 5) << QColor(103, 105, 0);
        // Up and to the left, over the stored blue box: annotations are in the cut-out.
        QTest::newRow("over an annotation at 2")
            << 2.0 << QPointF(200, 150) << QPointF(150, 110) << QSize(50, 40) << QPoint(25, 20)
            << QColor(15, 11, 183);
        // The drag ends 50 units beyond the 400 x 300 image both ways, which leaves 50 x 50. Its
        // corner shows image pixel (350, 250), so the cut-out was trimmed and not shifted inwards.
        QTest::newRow("past the edge is cut to the image")
            << 1.0 << QPointF(350, 250) << QPointF(450, 350) << QSize(50, 50) << QPoint(0, 0)
            << QColor(350 % 256, 250, 100);
    }
    void crop() {
        QFETCH(double, zoom);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QSize, size);
        QFETCH(QPoint, probe);
        QFETCH(QColor, color);
        AnnotationCanvas canvas(gradient_pixmap(400, 300), zoom);
        // The box covers the whole area of the row that crops over an annotation: that drag spans
        // 150 to 200 by 110 to 150, and its probe (25, 20) is image point (175, 130). The other
        // cut-outs that are emitted lie clear of the box and show the bare gradient.
        canvas.annotations.emplace_back("rect", BLUE, 6, QList<QPointF>{{150, 110}, {250, 160}},
                                        QString(), 24, 0, true);
        // Selected beforehand so that the check after the press can tell that the selection was
        // dropped; otherwise the frame and handles could be in play during the crop.
        canvas.select(0);
        canvas.set_tool("crop");
        QSignalSpy cropped(&canvas, &AnnotationCanvas::crop_applied);
        Pointer pointer(canvas);
        pointer.press(from);
        QCOMPARE(canvas.selected_index(), -1);
        pointer.move((from + to) / 2);
        pointer.move(to);
        pointer.release(to);
        QCOMPARE(cropped.count(), size.isEmpty() ? 0 : 1);
        // Cropping only emits the cut-out. The canvas keeps its annotations, records no undo step
        // and holds no crop shape afterwards.
        QCOMPARE(canvas.annotations.size(), 1u);
        QVERIFY((canvas.history().undo_count() == 0));
        QVERIFY(!canvas.current_ann);
        // Without this return, the rows that expect no crop would go on to read an emission that
        // does not exist.
        if (size.isEmpty())
            return;
        const QImage image = cropped.at(0).at(0).value<QPixmap>().toImage();
        QCOMPARE(image.size(), size);
        QVERIFY2(near(image.pixel(probe), color.rgb(), 25),
                 qPrintable(QString::number(image.pixel(probe), 16)));
    }

    void modifier_rules_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        const int shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        // A snapped line keeps its length and changes only its angle. The travel (60, 48) is about
        // 76.8 long, so on the diagonal each coordinate grows by about 54.3.
        const double diagonal = std::hypot(60.0, 48.0) / std::sqrt(2.0);
        for (const double zoom : ZOOMS) {
            const QByteArray z = " at " + QByteArray::number(zoom);
            // The corner opposite the pointer mirrors it about the press point: the offset (40,
            // 24) puts it at (160, 128).
            QTest::newRow("rect from the centre" + z)
                << zoom << "rect" << alt << QPointF(200, 152) << QPointF(240, 176)
                << QPointF(160, 128) << QPointF(240, 176);
            // The larger offset, 40 against 8, becomes half the side in both directions, so the
            // circle reaches 40 out from the centre all round.
            QTest::newRow("circle from the centre" + z)
                << zoom << "ellipse" << (shift | alt) << QPointF(200, 152) << QPointF(240, 160)
                << QPointF(160, 112) << QPointF(240, 192);
            // The longer side wins and each direction keeps its sign: (-60, -20) becomes (-60,
            // -60), which ends at (140, 92).
            QTest::newRow("square up and left" + z)
                << zoom << "rect" << shift << QPointF(200, 152) << QPointF(140, 132)
                << QPointF(200, 152) << QPointF(140, 92);
            QTest::newRow("square blur" + z)
                << zoom << "blur" << shift << QPointF(100, 100) << QPointF(120, 180)
                << QPointF(100, 100) << QPointF(180, 180);
            // The last point carries the head. Alt therefore swaps the two, so that the pointer
            // drags the tail and the head stays on the press point.
            QTest::newRow("arrow head on the press point" + z)
                << zoom << "arrow" << alt << QPointF(200, 152) << QPointF(260, 120)
                << QPointF(260, 120) << QPointF(200, 152);
            // The travel (60, 4) is less than 4 degrees off the horizontal and snaps to it,
            // keeping its length of about 60.1. Alt then makes that end the first point.
            QTest::newRow("labelled arrow tail snapped to 45 degrees" + z)
                << zoom << "arrowtext" << (shift | alt) << QPointF(200, 152) << QPointF(260, 156)
                << QPointF(200 + std::hypot(60.0, 4.0), 152) << QPointF(200, 152);
            QTest::newRow("line snapped to the diagonal" + z)
                << zoom << "line" << shift << QPointF(100, 100) << QPointF(160, 148)
                << QPointF(100, 100) << QPointF(100 + diagonal, 100 + diagonal);
            QTest::newRow("line ignores Alt" + z)
                << zoom << "line" << alt << QPointF(100, 100) << QPointF(160, 120)
                << QPointF(100, 100) << QPointF(160, 120);
        }
    }
    void modifier_rules() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        QFETCH(int, mods);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool(tool);
        Pointer pointer(canvas);
        const Mods held(mods);
        pointer.press(from, held);
        // Several moves with the modifiers held show that each one is worked out from the press
        // point; if a move built on the previous result, the errors would add up by the fourth.
        for (int step = 1; step <= 4; ++step) {
            pointer.move(from + (to - from) * step / 4.0, held);
            // From the centre the box stays centred on the press point for the whole drag.
            if (held.testFlag(Qt::AltModifier) && tool != QLatin1String("line") &&
                tool != QLatin1String("arrow") && tool != QLatin1String("arrowtext")) {
                // The middle of the two points must be the press point at every step, as with
                // (160, 128) and (240, 176) around (200, 152). Lines and arrows are left out
                // because Alt does not centre them.
                const QList<QPointF>& points = canvas.current_ann->points;
                QCOMPARE((points.first() + points.last()) / 2, from);
            }
        }
        pointer.release(to, held);
        QCOMPARE(canvas.annotations.size(), 1u);
        QCOMPARE(canvas.annotations[0].points.size(), 2);
        // The order of the points counts as well as their place, since swapped ends would turn an
        // arrow round.
        QCOMPARE(canvas.annotations[0].points.first(), first);
        QCOMPARE(canvas.annotations[0].points.last(), last);
    }

    // Letting go of Alt mid-drag anchors the shape at the press point again.
    void alt_let_go_mid_drag_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        QTest::newRow("arrow at 0.5") << 0.5 << "arrow";
        QTest::newRow("labelled arrow at 2") << 2.0 << "arrowtext";
        QTest::newRow("ellipse at 1") << 1.0 << "ellipse";
    }
    void alt_let_go_mid_drag() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool(tool);
        Pointer pointer(canvas);
        const QPointF from(200, 152), to(280, 200);
        pointer.press(from, Qt::AltModifier);
        // With Alt held, an arrow now starts at (240, 176) and ends on the press point, and the
        // ellipse spans (160, 128) to (240, 176). The next move, without Alt, has to discard
        // either arrangement and not just shift one end.
        pointer.move(QPointF(240, 176), Qt::AltModifier);
        pointer.move(to);
        pointer.release(to);
        QCOMPARE(canvas.annotations[0].points, (QList<QPointF>{from, to}));
    }

    // Ctrl is read at every move: the state at the last move before release counts.
    void fill_follows_ctrl_at_the_last_move_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("ctrl"); // per move: C held, - not
        QTest::addColumn<bool>("filled");
        QTest::newRow("held at the last move") << 1.0 << "-C" << true;
        QTest::newRow("released before the last move") << 2.0 << "C-" << false;
        QTest::newRow("pressed again at the end") << 0.5 << "C-C" << true;
        QTest::newRow("never") << 1.0 << "--" << false;
    }
    void fill_follows_ctrl_at_the_last_move() {
        QFETCH(double, zoom);
        QFETCH(QString, ctrl);
        QFETCH(bool, filled);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool("rect");
        canvas.set_color(BLUE);
        Pointer pointer(canvas);
        const QPointF from(100, 100), to(200, 180);
        pointer.press(from);
        // One move per letter, evenly spaced, with the last one exactly on the end point: "C-"
        // goes to (150, 140) with Ctrl and to (200, 180) without.
        for (int i = 0; i < ctrl.size(); ++i)
            pointer.move(from + (to - from) * (i + 1) / ctrl.size(),
                         ctrl[i] == QLatin1Char('C') ? Mods(Qt::ControlModifier) : Mods());
        // The release passes no modifier, so in the rows that end with Ctrl held the fill has to
        // survive from the last move.
        pointer.release(to);
        QCOMPARE(canvas.annotations[0].filled, filled);
        // The middle of the box is far from its outline, so it is blue only when the box is filled
        // and otherwise shows the black screenshot unchanged.
        const QRgb middle = shown_at(canvas, QPointF(150, 140));
        QVERIFY2(filled ? qBlue(middle) > 150 : middle == qRgb(0, 0, 0),
                 qPrintable(QString::number(middle, 16)));
    }

    // Shift turns the stroke into a straight one from the press point; letting go of Shift
    // goes on from there.
    void shift_straightens_a_pen_stroke_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("shifted");
        QTest::addColumn<QPointF>("straight");
        for (const double zoom : ZOOMS) {
            const QByteArray z = QByteArray::number(zoom);
            // The smaller part of the travel is dropped and the larger kept as it is: (60, 20)
            // ends at (160, 100). Unlike the line tool's snapping, this does not preserve the
            // length of the travel.
            QTest::newRow("horizontal at " + z) << zoom << QPointF(160, 120) << QPointF(160, 100);
            QTest::newRow("vertical at " + z) << zoom << QPointF(120, 160) << QPointF(100, 160);
        }
    }
    void shift_straightens_a_pen_stroke() {
        QFETCH(double, zoom);
        QFETCH(QPointF, shifted);
        QFETCH(QPointF, straight);
        AnnotationCanvas canvas(black, zoom);
        canvas.set_tool("pen");
        Pointer pointer(canvas);
        const QPointF start(100, 100);
        pointer.press(start);
        for (const QPointF p : {QPointF(110, 104), QPointF(120, 110), QPointF(130, 114)})
            pointer.move(p);
        // The press stores its point twice and each of the three moves adds one, which makes five.
        QCOMPARE(canvas.current_ann->points.size(), 5);
        pointer.move(shifted, Qt::ShiftModifier);
        // Shift throws away the freehand points gathered so far and leaves only the press point
        // and the straightened end.
        QCOMPARE(canvas.current_ann->points, (QList<QPointF>{start, straight}));
        pointer.move(QPointF(170, 170));
        pointer.release(QPointF(170, 170));
        // The plain move appends to the straight part instead of bringing the old points back, and
        // the release at the same place adds no further point.
        QCOMPARE(canvas.annotations[0].points,
                 (QList<QPointF>{start, straight, QPointF(170, 170)}));
    }

    // While a stroke grows only the area around its newest segment is repainted; what ends
    // up on screen must still be the whole stroke.
    void pen_repaints_leave_the_whole_stroke_on_screen_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("tool");
        for (const double zoom : ZOOMS) {
            const QByteArray z = QByteArray::number(zoom);
            QTest::newRow("pen at " + z) << zoom << "pen";
            QTest::newRow("highlighter at " + z) << zoom << "marker";
        }
    }
    void pen_repaints_leave_the_whole_stroke_on_screen() {
        QFETCH(double, zoom);
        QFETCH(QString, tool);
        AnnotationCanvas canvas(solid_pixmap(300, 200, Qt::black), zoom);
        canvas.set_tool(tool);
        canvas.set_width(14);
        canvas.set_color(BLUE);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        Pointer pointer(canvas);
        pointer.press(QPointF(40, 100));
        for (int i = 1; i <= 24; ++i) {
            pointer.move(QPointF(40 + 9 * i, 100 + 50 * std::sin(i / 3.0)));
            // Lets each move's repaint reach the window before the next move. Otherwise the
            // pending areas would be merged into one paint and the small repaints would go
            // untested.
            QCoreApplication::processEvents();
        }
        // Two points from the press and one from each of the 24 moves. The stroke is still being
        // drawn here, so both pictures below show it unfinished.
        QCOMPARE(canvas.current_ann->points.size(), 26);
        // Reads back what the small repaints have left in the window, whereas the picture it is
        // compared with is painted in one go.
        const QImage on_screen = canvas.screen()
                                     ->grabWindow(canvas.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
        const QImage whole = painted(canvas);
        QCOMPARE(on_screen.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += !near(on_screen.pixel(x, y), whole.pixel(x, y), 48);
        // One pixel in 2000 may differ, rounded down: 7 at zoom 0.5, 30 at zoom 1 and 120 at zoom
        // 2. A missing piece of the stroke would exceed that.
        QVERIFY2(differing <= whole.width() * whole.height() / 2000,
                 qPrintable(QString::number(differing)));
        // Two black pictures would agree as well, so the newest end of the stroke must really be
        // there. The last move, i = 24, is at about (256, 149) in the image, which is (512, 298)
        // on the screen at zoom 2.
        QVERIFY(qBlue(on_screen.pixel(QPointF(40 + 9 * 24, 100 + 50 * std::sin(8.0)).toPoint() *
                                      zoom)) > 40);
    }
};

// The class is declared in a source file and not in a header, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestCanvasDrawing)
#include "test_canvas_drawing.moc"
