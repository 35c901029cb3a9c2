// The kind table: every row found by its kind and name, handles chosen by family, an unknown
// name inert, and the Shift/Alt rules of dragging out.
#include <QPainter>
#include <QSet>
#include <QTest>

#include "editor/annotation_geometry.h"
#include "editor/drag_constraints.h"

#include <cmath>

using namespace glimbrel::editor;

// Runs the table of kinds and the drag rules as plain data and geometry, without a canvas or a
// window. Annotations are built from a kind's name, then passed to the lookup, picking, framing
// and handle functions, or to shape_dragged_out, which changes them in place. A slot ending in
// _data fills the rows for the slot of the same name, which QTest then calls once per row,
// fetching the columns by the names given there. The slots share no state apart from the font
// substitution made before the first of them.
class TestAnnotationKinds : public QObject {
    Q_OBJECT

  private slots:
    // QTest calls this once before the other slots. The substitution holds for the whole process
    // and takes effect where Arial is not installed.
    void initTestCase() {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    }

    void every_row_is_found_by_its_kind_and_name() {
        QSet<QString> names;
        for (const KindInfo& row : TOOLS) {
            // Addresses are compared, so the lookup has to return the table's own row and not an
            // equal copy. For the same reason the loop binds each row by reference.
            QCOMPARE(&kind_info(row.id), &row);
            QCOMPARE(kind_from_name(QString::fromLatin1(row.kind)), row.id);
            QCOMPARE(kind_name(row.id), QString::fromLatin1(row.kind));
            QVERIFY(row.paint && row.hit && row.bounds && row.icon);
            names.insert(QString::fromLatin1(row.kind));
        }
        // The set drops duplicates, so two rows sharing a name would make it smaller than the
        // table.
        QCOMPARE(names.size(), int(TOOLS.size()));
    }

    void an_unknown_name_paints_picks_and_bounds_nothing() {
        const Annotation odd("scribble", Qt::red, 6, {{0, 0}, {50, 50}});
        QCOMPARE(odd.tool, Kind::none);
        // The point (25, 25) lies on the diagonal between the two points and in the middle of
        // their box, so it would be hit if the unknown kind were treated as a line or as a box.
        QVERIFY(!picks(odd, {25, 25}, 1.0));
        QVERIFY(bounding_rect(odd).isNull());
        QVERIFY(handles_of(odd).empty());
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        const std::vector<Annotation> none;
        // The paint function is called without a check for null, so even an unknown kind must
        // supply one that can be called and leaves the black image as it was.
        odd.info().paint(painter, odd, {QPixmap(), none, 1.0});
        painter.end();
        QCOMPARE(image.pixel(25, 25), qRgb(0, 0, 0));
    }

    void handles_are_chosen_by_family_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("handles");
        // The lists are compared in order, so these names also fix the order in which handles_of
        // returns the handles.
        const QStringList ends{"start", "end"};
        const QStringList corners{"tl", "tr", "bl", "br"};
        QTest::newRow("arrow") << "arrow" << ends;
        QTest::newRow("arrowtext") << "arrowtext" << ends;
        QTest::newRow("line") << "line" << ends;
        QTest::newRow("rect") << "rect" << corners;
        QTest::newRow("ellipse") << "ellipse" << corners;
        QTest::newRow("blur") << "blur" << corners;
        QTest::newRow("text") << "text" << QStringList{"text_resize"};
        QTest::newRow("textbold") << "textbold" << QStringList{"text_resize"};
        QTest::newRow("pen") << "pen" << QStringList();
        QTest::newRow("marker") << "marker" << QStringList();
        QTest::newRow("number") << "number" << QStringList();
        QTest::newRow("crop") << "crop" << QStringList();
    }
    void handles_are_chosen_by_family() {
        QFETCH(QString, tool);
        QFETCH(QStringList, handles);
        const Annotation ann(tool, Qt::red, 6, {{10, 10}, {60, 40}}, "Hi");
        QStringList names;
        for (const Handle& handle : handles_of(ann))
            names << handle.name;
        QCOMPARE(names, handles);
    }

    void constraints_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("result");
        // Snapping keeps the length and turns only the direction: √181 ≈ 13.454 shared equally
        // between x and y gives about 9.513 each. Projecting the pointer onto the diagonal would
        // give 9.5, which the tolerance of 1e-9 rejects.
        const double diagonal = std::sqrt(181 / 2.0); // |(10, 9)| along 45 degrees
        QTest::newRow("line snaps to 45 degrees")
            << "line" << QPointF(10, 9) << QPointF(diagonal, diagonal);
        // The larger side is 30, and each axis keeps its own sign, so (-30, 10) becomes (-30, 30).
        QTest::newRow("square takes the larger side")
            << "square" << QPointF(-30, 10) << QPointF(-30, 30);
        // The vertical distance 20 beats the horizontal 4, so y stays and x falls back to the
        // anchor's 0.
        QTest::newRow("straight goes the longer way")
            << "straight" << QPointF(4, -20) << QPointF(0, -20);
    }
    void constraints() {
        QFETCH(QString, rule);
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, result);
        const QPointF anchor(0, 0);
        if (rule == "line") {
            const QPointF snapped = constrain_line(anchor, pointer);
            QVERIFY(qAbs(snapped.x() - result.x()) < 1e-9 && qAbs(snapped.y() - result.y()) < 1e-9);
        } else if (rule == "square") {
            QCOMPARE(constrain_square(anchor, pointer), result);
            QCOMPARE(constrain_circle(anchor, pointer), result);
        } else {
            QCOMPARE(constrain_straight(anchor, pointer), result);
        }
    }

    void alt_reverses_arrows_and_centres_boxes_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QList<QPointF>>("points");
        // The drag goes from (10, 10) to (30, 40). The arrow gets its two points swapped, while
        // the box mirrors the pointer about the press: 2 × 10 - 30 = -10 and 2 × 10 - 40 = -20.
        QTest::newRow("arrow runs from the pointer")
            << "arrow" << QList<QPointF>{{30, 40}, {10, 10}};
        QTest::newRow("line does not turn") << "line" << QList<QPointF>{{10, 10}, {30, 40}};
        QTest::newRow("rect from its centre") << "rect" << QList<QPointF>{{-10, -20}, {30, 40}};
    }
    void alt_reverses_arrows_and_centres_boxes() {
        QFETCH(QString, tool);
        QFETCH(QList<QPointF>, points);
        Annotation ann(tool, Qt::red, 6, {{10, 10}, {10, 10}});
        // The empty result means that there is no single new piece to repaint, since both ends of
        // such a shape may move. The new points are written into ann.
        QVERIFY(!shape_dragged_out(ann, {10, 10}, {30, 40}, Qt::AltModifier, 1.0));
        QCOMPARE(ann.points, points);
    }

    void ctrl_fills_boxes_while_dragged_out() {
        Annotation ann("ellipse", Qt::red, 6, {{0, 0}, {0, 0}});
        shape_dragged_out(ann, {0, 0}, {20, 20}, Qt::ControlModifier, 1.0);
        QVERIFY(ann.filled);
        // The same annotation is dragged on without Ctrl, so the fill must follow the modifiers of
        // each move and not stay on once set.
        shape_dragged_out(ann, {0, 0}, {25, 20}, {}, 1.0);
        QVERIFY(!ann.filled);
    }

    // A path grows by the pointer's point and only its newest piece is repainted; Shift
    // straightens it from the anchor.
    void paths_grow_piece_by_piece() {
        Annotation pen("pen", Qt::red, 2, {{10, 10}, {10, 10}});
        const auto piece = shape_dragged_out(pen, {10, 10}, {20, 30}, {}, 2.0);
        QCOMPARE(pen.points.size(), 3);
        QVERIFY(piece);
        // The piece is in widget coordinates: at zoom 2.0 the new segment from (10, 10) to (20,
        // 30) runs from (20, 20) to (40, 60).
        QVERIFY(piece->contains(QPoint(20, 20)) && piece->contains(QPoint(40, 60)));
        QVERIFY(!piece->contains(QPoint(200, 200)));
        // With Shift the whole path collapses to the anchor and one end, here (50, 10) because 40
        // across beats 4 down. Points already drawn vanish, so no newest piece can describe the
        // change and the result is empty.
        QVERIFY(!shape_dragged_out(pen, {10, 10}, {50, 14}, Qt::ShiftModifier, 2.0));
        QCOMPARE(pen.points, (QList<QPointF>{{10, 10}, {50, 10}}));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for its
// meta-object to be compiled in.
QTEST_MAIN(TestAnnotationKinds)
#include "test_annotation_kinds.moc"
