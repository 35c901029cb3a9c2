// Picking annotations under the pointer, hover pointer shapes, and resizing by handles.
#include "canvas_test_bed.h"
#include "pointer.h"

#include <QTest>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::test::BLUE;
using glimbrel::test::painted;
using glimbrel::test::Pointer;
using glimbrel::test::solid_pixmap;
using Points = QList<QPointF>;

// Drives a canvas with a simulated pointer and checks which annotation a click selects, which
// cursor a hover shows and what dragging a handle does to points or font size. Tables in the _data
// slots feed the test slots of the same name, and two shared helpers turn the common columns into
// an annotation. Positions are in picture coordinates whatever the zoom, so tolerances in screen
// pixels grow in the picture as the zoom shrinks. Annotations are put straight into the canvas,
// which leaves the undo history empty, so any undo step counted later comes from the pointer.
class TestCanvasPicking : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

    void add_kind_columns() {
        // Row values are streamed in column order, so a table using this helper calls it before
        // adding its own columns and starts each row with these five values.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QString>("text");
    }
    // Reads the current row by column name, so the names and types here must match
    // add_kind_columns(). The 30 is the font size, which matters to the rows with text.
    static Annotation fetched_annotation() {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(Points, points);
        QFETCH(QString, text);
        return Annotation(kind, BLUE, width, points, text, 30);
    }

  private slots:
    // Tolerance T = max(width / 2 + 4, 8 screen pixels); segments get 4 more.
    void press_picks_what_is_under_it_data() {
        add_kind_columns();
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("picked");
        // With width 2 at zoom 1, T = max(5, 8) = 8. A 14 px box is narrower than 2T = 16, so its
        // whole inside lies within reach of an edge.
        const Points small{{100, 100}, {114, 114}}, box30{{100, 100}, {130, 130}};
        const Points large{{100, 100}, {300, 200}}, shaft{{100, 200}, {300, 200}};
        const Points stroke{{100, 100}, {150, 130}, {200, 100}};
        QTest::newRow("box under 2T, inside at 1")
            << 1.0 << "rect" << 2 << small << "" << QPointF(107, 107) << true;
        // T = max(5, 8 / 0.5) = 16, so 2T = 32 exceeds the 30 px side and the inside picks.
        QTest::newRow("30 px box inside at 0.5")
            << 0.5 << "rect" << 2 << box30 << "" << QPointF(116, 116) << true;
        // The same box at zoom 2 has T = max(5, 4) = 5, and its middle is 15 px from every edge,
        // so the press goes through.
        QTest::newRow("30 px box inside at 2")
            << 2.0 << "rect" << 2 << box30 << "" << QPointF(115, 115) << false;
        QTest::newRow("large box in the middle")
            << 1.0 << "rect" << 2 << large << "" << QPointF(200, 150) << false;
        // T is 8 here: 7 px above the top edge picks, and 9 px in the next row does not.
        QTest::newRow("large box 7 px outside at 1")
            << 1.0 << "rect" << 2 << large << "" << QPointF(200, 93) << true;
        QTest::newRow("large box 9 px outside at 1")
            << 1.0 << "rect" << 2 << large << "" << QPointF(200, 91) << false;
        QTest::newRow("large box 14 px outside at 0.5")
            << 0.5 << "rect" << 2 << large << "" << QPointF(200, 86) << true;
        // The stroke width sets the limit this time: T = max(14 / 2 + 4, 8 / 2) = 11, which covers
        // 7 px.
        QTest::newRow("large box 7 px inside at 2")
            << 2.0 << "rect" << 14 << large << "" << QPointF(107, 150) << true;
        QTest::newRow("blur anywhere inside")
            << 2.0 << "blur" << 6 << large << "" << QPointF(200, 150) << true;
        // Only 2 px out, where an outline of this width would have T = 7. A blur is picked by its
        // area, without a margin.
        QTest::newRow("blur just outside")
            << 2.0 << "blur" << 6 << large << "" << QPointF(302, 150) << false;
        QTest::newRow("ellipse on its outline")
            << 1.0 << "ellipse" << 6 << large << "" << QPointF(300, 150) << true;
        QTest::newRow("ellipse in its middle")
            << 1.0 << "ellipse" << 6 << large << "" << QPointF(200, 150) << false;
        // A 12 px ellipse is smaller than 2T = 16, so it follows the small box and picks in its
        // middle.
        QTest::newRow("tiny ellipse anywhere")
            << 1.0 << "ellipse" << 6 << Points{{100, 100}, {112, 112}} << "" << QPointF(106, 106)
            << true;
        // A segment reaches T + 4 = 8 + 4 = 12 px. 10 px off picks, while exactly 12 px in the
        // next row does not, so the limit itself is excluded.
        QTest::newRow("line 10 px off")
            << 1.0 << "line" << 6 << shaft << "" << QPointF(200, 210) << true;
        QTest::newRow("line 12 px off")
            << 1.0 << "line" << 6 << shaft << "" << QPointF(200, 212) << false;
        // T = 8 / 0.5 = 16, and the 4 more are picture pixels that do not scale, giving 20 px.
        QTest::newRow("line 18 px off at 0.5")
            << 0.5 << "line" << 6 << shaft << "" << QPointF(200, 218) << true;
        // The shaft ends at x = 300, so this is 12 px beyond it. Distance is measured to the
        // segment, not to the endless line through it.
        QTest::newRow("past the line's end")
            << 1.0 << "line" << 6 << shaft << "" << QPointF(312, 200) << false;
        // 20 px above the shaft is beyond the 12 px reach, so the label must be what picks. The
        // next row proves it by leaving the label out.
        QTest::newRow("arrow label away from the shaft")
            << 1.0 << "arrowtext" << 6 << shaft << "Label" << QPointF(130, 180) << true;
        QTest::newRow("same spot, arrow without a label")
            << 1.0 << "arrow" << 6 << shaft << "" << QPointF(130, 180) << false;
        // The nearest part of the stroke is its middle point (150, 130). Freehand strokes use
        // plain T = 8 without the extra 4, so 7 px picks and 9 px in the next row does not.
        QTest::newRow("pen 7 px off a point")
            << 1.0 << "pen" << 4 << stroke << "" << QPointF(150, 137) << true;
        QTest::newRow("highlighter 9 px off a point")
            << 1.0 << "marker" << 4 << stroke << "" << QPointF(150, 139) << false;
        QTest::newRow("marker 21 px from its centre")
            << 1.0 << "number" << 6 << Points{{200, 150}} << "" << QPointF(221, 150) << true;
        QTest::newRow("marker 23 px from its centre")
            << 1.0 << "number" << 6 << Points{{200, 150}} << "" << QPointF(223, 150) << false;
        // The press is above the annotation's point at y = 150, yet inside, because the text box
        // extends upwards from that point.
        QTest::newRow("text inside its box")
            << 2.0 << "text" << 6 << Points{{100, 150}} << "Hello" << QPointF(110, 140) << true;
    }
    void press_picks_what_is_under_it() {
        QFETCH(double, zoom);
        QFETCH(QPointF, press);
        QFETCH(bool, picked);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.push_back(fetched_annotation());
        Pointer(canvas).click(press);
        // A miss must leave the selection empty, and neither a hit nor a miss may add an
        // annotation or an undo step.
        QCOMPARE(canvas.selected_index(), picked ? 0 : -1);
        QVERIFY(canvas.annotations.size() == 1u);
        QVERIFY((canvas.history().undo_count() == 0));
    }

    // A filled shape covers its inside, so a press there picks it; the ellipse's corners of
    // its box stay free.
    void filled_shapes_are_picked_inside_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("picked");
        QTest::newRow("rect, middle") << "rect" << QPointF(200, 150) << true;
        // 20 px and 15 px from the nearest edges, beyond T = 8, so the outline alone would not
        // pick it.
        QTest::newRow("rect, near a corner") << "rect" << QPointF(120, 115) << true;
        QTest::newRow("ellipse, middle") << "ellipse" << QPointF(200, 150) << true;
        // Within 2 px of the box's edges but outside the curve: (98 / 100)² + (49 / 50)² is about
        // 1.92, above 1. A test against the box alone would pick it.
        QTest::newRow("ellipse, box corner") << "ellipse" << QPointF(102, 101) << false;
    }
    void filled_shapes_are_picked_inside() {
        QFETCH(QString, kind);
        QFETCH(QPointF, press);
        QFETCH(bool, picked);
        AnnotationCanvas canvas(black, 1.0);
        // The final true fills the shape; without it, presses in the middle would miss.
        canvas.annotations.emplace_back(kind, BLUE, 2, Points{{100, 100}, {300, 200}}, "", 24, 0,
                                        true);
        Pointer(canvas).click(press);
        QCOMPARE(canvas.selected_index(), picked ? 0 : -1);
    }

    void topmost_annotation_wins() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("blur", BLUE, 6, Points{{100, 100}, {300, 200}});
        canvas.annotations.emplace_back("blur", BLUE, 6, Points{{150, 120}, {250, 180}});
        Pointer pointer(canvas);
        // Inside both blurs, so the later one in the list wins. The second click, at x = 120, is
        // left of the upper blur and reaches the lower one.
        pointer.click(QPointF(200, 150));
        QCOMPARE(canvas.selected_index(), 1);
        pointer.click(QPointF(120, 110));
        QCOMPARE(canvas.selected_index(), 0);
    }

    void hover_shape_data() {
        add_kind_columns();
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("shape");
        const Points box{{100, 100}, {200, 160}}, shaft{{100, 100}, {200, 100}};
        QTest::newRow("tl handle") << 1.0 << "rect" << 2 << box << "" << true << "arrow"
                                   << QPointF(103, 98) << int(Qt::SizeFDiagCursor);
        QTest::newRow("tr handle at 2") << 2.0 << "rect" << 2 << box << "" << true << "arrow"
                                        << QPointF(200, 102) << int(Qt::SizeBDiagCursor);
        // 10 picture pixels from the corner are 5 on screen at zoom 0.5, still on the handle.
        QTest::newRow("bl handle at 0.5") << 0.5 << "ellipse" << 2 << box << "" << true << "arrow"
                                          << QPointF(110, 160) << int(Qt::SizeBDiagCursor);
        QTest::newRow("br handle") << 1.0 << "blur" << 2 << box << "" << true << "arrow"
                                   << QPointF(200, 160) << int(Qt::SizeFDiagCursor);
        QTest::newRow("arrow end") << 1.0 << "arrow" << 6 << shaft << "" << true << "arrow"
                                   << QPointF(200, 100) << int(Qt::SizeAllCursor);
        // The corner depends on the font's measurements, so (-1, -1) marks a position that
        // hover_shape() works out.
        QTest::newRow("text resize corner")
            << 1.0 << "text" << 6 << Points{{100, 150}} << "Hello" << true << "arrow"
            << QPointF(-1, -1) << int(Qt::SizeFDiagCursor);
        // Handles belong to the selected annotation. Unselected, the same corner counts as outline
        // and shows the move cursor.
        QTest::newRow("corner of an unselected box")
            << 1.0 << "rect" << 2 << box << "" << false << "arrow" << QPointF(200, 160)
            << int(Qt::SizeAllCursor);
        // The box is unfilled and its middle is 30 px from the nearest edge, so nothing is hit and
        // the tool's own cursor shows.
        QTest::newRow("empty canvas, text tool")
            << 1.0 << "rect" << 2 << box << "" << true << "textbold" << QPointF(150, 130)
            << int(Qt::IBeamCursor);
        QTest::newRow("empty canvas, pen") << 1.0 << "rect" << 2 << box << "" << false << "pen"
                                           << QPointF(20, 20) << int(Qt::CrossCursor);
    }
    void hover_shape() {
        QFETCH(double, zoom);
        QFETCH(bool, selected);
        QFETCH(QString, tool);
        QFETCH(QPointF, pos);
        QFETCH(int, shape);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.push_back(fetched_annotation());
        if (selected)
            canvas.select(0);
        // Choosing a tool after selecting must keep the selection, or the handle rows would find
        // no handles.
        canvas.set_tool(tool);
        if (pos == QPointF(-1, -1))
            pos = glimbrel::editor::text_bounding_rect(canvas.annotations[0]).bottomRight();
        Pointer(canvas).move(pos);
        QCOMPARE(int(canvas.cursor().shape()), shape);
    }

    // Handles move one end or corner; a box dragged through its fixed corner turns over and
    // stays valid.
    void handle_drag_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<Points>("points");
        // For box kinds the expected points hold the dragged corner first and the fixed opposite
        // corner second, whichever handle was taken. A line keeps its two ends in their own order.
        const Points box{{100, 100}, {200, 160}};
        for (const double zoom : {0.5, 1.0, 2.0}) {
            const QByteArray z = " at " + QByteArray::number(zoom);
            QTest::newRow("br above and left of tl" + z)
                << zoom << "rect" << QPointF(200, 160) << QPointF(60, 40)
                << Points{{60, 40}, {100, 100}};
            QTest::newRow("tl past br" + z) << zoom << "rect" << QPointF(100, 100)
                                            << QPointF(260, 220) << Points{{260, 220}, {200, 160}};
            // This handle is on neither stored point: the drag starts at (200, 100), and the
            // opposite corner (100, 160) stays put as the second point.
            QTest::newRow("tr of a blur" + z) << zoom << "blur" << QPointF(200, 100)
                                              << QPointF(240, 60) << Points{{240, 60}, {100, 160}};
            QTest::newRow("line end" + z) << zoom << "line" << QPointF(200, 160)
                                          << QPointF(150, 240) << Points{{100, 100}, {150, 240}};
        }
    }
    void handle_drag() {
        QFETCH(double, zoom);
        QFETCH(QString, kind);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, to);
        QFETCH(Points, points);
        AnnotationCanvas canvas(black, zoom);
        canvas.annotations.emplace_back(kind, BLUE, 6, Points{{100, 100}, {200, 160}});
        canvas.select(0);
        Pointer pointer(canvas);
        pointer.drag(grab, to);
        QCOMPARE(canvas.annotations[0].points, points);
        // The whole drag is one undo step, so the single undo below restores both points.
        QCOMPARE(canvas.history().undo_count(), 1u);
        QCOMPARE(canvas.selected_index(), 0);
        if (kind == QLatin1String("rect")) {
            // Drawn normalised: its left edge is where the pointer took it.
            const QRectF shown = QRectF(points.first(), points.last()).normalized();
            const QImage image = painted(canvas);
            // The painted view is scaled, so the probe is too: a box from (60, 40) to (100, 100)
            // has its left edge probed at (60, 70), or (120, 140) at zoom 2.
            const QPoint left = (QPointF(shown.left(), shown.center().y()) * zoom).toPoint();
            QVERIFY(qBlue(image.pixel(left)) > 150);
            // The middle of the old box lies outside both dragged boxes and must be black. The
            // mask drops the alpha byte before comparing.
            QCOMPARE(image.pixel((QPointF(150, 130) * zoom).toPoint()) & 0xffffff, 0u);
        }
        canvas.undo();
        QCOMPARE(canvas.annotations[0].points, (Points{{100, 100}, {200, 160}}));
    }

    // Vertical motion scales the size, at least 0.3 times the start, within 8 ... 200 points.
    void text_resize_clamps_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("size");
        QTest::addColumn<QPointF>("heights"); // pointer travel in text box heights
        QTest::addColumn<int>("result");
        // The factor is 1 plus the travel in box heights: 1 - 3 = -2 is raised to 0.3, and 30 *
        // 0.3 = 9. In the next row 16 * 0.3 = 4.8 is raised to 8.
        QTest::newRow("3 heights up at 1") << 1.0 << 30 << QPointF(0, -3) << 9;
        QTest::newRow("3 heights up never below 8 at 0.5") << 0.5 << 16 << QPointF(0, -3) << 8;
        // 30 * (1 + 8) = 270 is cut to 200. The next row gives 30 * 1.55 = 46.5 and expects 46.
        QTest::newRow("far down stops at 200 at 2") << 2.0 << 30 << QPointF(0, 8) << 200;
        QTest::newRow("0.55 heights down at 2") << 2.0 << 30 << QPointF(0, 0.55) << 46;
        QTest::newRow("sideways does nothing at 1") << 1.0 << 30 << QPointF(4, 0) << 30;
    }
    void text_resize_clamps() {
        QFETCH(double, zoom);
        QFETCH(int, size);
        QFETCH(QPointF, heights);
        QFETCH(int, result);
        AnnotationCanvas canvas(solid_pixmap(400, 300, Qt::black), zoom);
        canvas.annotations.emplace_back("text", BLUE, 6, Points{{20, 60}}, "Size", size);
        canvas.select(0);
        // Measured before the drag, so the travel is relative to the starting box and the expected
        // sizes do not depend on the font's height.
        const QRectF box = glimbrel::editor::text_bounding_rect(canvas.annotations[0]);
        Pointer pointer(canvas);
        const QPointF grab = box.bottomRight();
        pointer.press(grab);
        // Pressing the resize corner records the undo step at once, before any movement.
        QCOMPARE(canvas.history().undo_count(), 1u);
        // Sideways travel is counted in steps of 40 px rather than box heights, so the sideways
        // row moves 160 px and must change nothing.
        pointer.move(grab + QPointF(heights.x() * 40, heights.y() * box.height()));
        pointer.release(grab + QPointF(heights.x() * 40, heights.y() * box.height()));
        QCOMPARE(canvas.annotations[0].font_size, result);
        // Resizing leaves the text's point where it was.
        QCOMPARE(canvas.annotations[0].points, (Points{{20, 60}}));
    }
};

QTEST_MAIN(TestCanvasPicking)
#include "test_canvas_picking.moc"
