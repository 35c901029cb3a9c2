// What the canvas keeps between paints: every stored annotation painted once and copied
// after that, and small repaints that draw only what they touch. Whatever is kept, the
// picture must look as if everything had been painted afresh.
#include "canvas_test_bed.h"
#include "pointer.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>

using glimbrel::editor::Annotation;
using glimbrel::editor::AnnotationCanvas;
using glimbrel::editor::PaintScene;
using glimbrel::test::BLUE;
using glimbrel::test::painted;

namespace {

using Points = QList<QPointF>;

// Colour everywhere, so any blending shows.
QPixmap gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, QColor(30, 160, 90));
    fill.setColorAt(1, QColor(220, 200, 40));
    painter.fillRect(image.rect(), fill);
    return QPixmap::fromImage(image);
}

// The largest difference of any channel between `a` and `b`, and where it is.
std::pair<int, QPoint> largest_difference(const QImage& a, const QImage& b) {
    std::pair<int, QPoint> worst{0, {}};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > worst.first)
                worst = {d, {x, y}};
        }
    return worst;
}

// Each annotation painted straight onto the screenshot by its kind's painter.
QImage painted_afresh(const QPixmap& screenshot, const std::vector<Annotation>& annotations) {
    QImage image = screenshot.toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const PaintScene scene{screenshot, annotations, 1.0};
    for (const Annotation& ann : annotations)
        ann.info().paint(painter, ann, scene);
    return image;
}

// A stroke winding to and fro over the canvas, crossing itself.
Points winding(int count) {
    Points points;
    for (int i = 0; i < count; ++i)
        points << QPointF(20 + 360.0 * i / count, 150 + 110 * std::sin(i / 7.0));
    return points;
}

// A filled rectangle and an ellipse below a blur, a line above it, and a second blur over
// the first and the line.
std::vector<Annotation> stacked_blurs() {
    return {Annotation("rect", Qt::red, 6, {{40, 40}, {200, 160}}, "", 24, 0, true),
            Annotation("ellipse", BLUE, 9, {{220, 60}, {360, 200}}),
            Annotation("blur", BLUE, 2, {{100, 80}, {300, 220}}),
            Annotation("line", Qt::white, 6, {{60, 250}, {340, 250}}),
            Annotation("blur", BLUE, 2, {{250, 150}, {380, 280}})};
}

using glimbrel::test::Pointer;
using Step = std::function<void(AnnotationCanvas&, Pointer&)>;
using Steps = std::vector<Step>;

class RepaintRecorder : public QObject {
  public:
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestCanvasCaches : public QObject, glimbrel::test::CanvasTestBed {
    Q_OBJECT

  private slots:
    // Widest preset, so that rims, heads and shadows reach furthest out of the frame.
    void kept_annotations_look_as_painted_afresh_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("filled");
        const Points segment{{60, 220}, {330, 70}};
        QTest::newRow("arrow") << "arrow" << segment << "" << false;
        QTest::newRow("arrow with text") << "arrowtext" << segment << "label" << false;
        QTest::newRow("line") << "line" << segment << "" << false;
        QTest::newRow("rectangle") << "rect" << segment << "" << false;
        QTest::newRow("filled ellipse") << "ellipse" << segment << "" << true;
        QTest::newRow("pen") << "pen" << winding(60) << "" << false;
        QTest::newRow("highlighter") << "marker" << winding(60) << "" << false;
        QTest::newRow("text") << "text" << Points{{40, 120}} << "Kept\nglyphs" << false;
        QTest::newRow("bold text") << "textbold" << Points{{40, 120}} << "Wg" << false;
        QTest::newRow("step marker") << "number" << Points{{200, 150}} << "" << false;
    }
    void kept_annotations_look_as_painted_afresh() {
        QFETCH(QString, kind);
        QFETCH(Points, points);
        QFETCH(QString, text);
        QFETCH(bool, filled);
        const QPixmap screenshot = gradient(400, 300);
        AnnotationCanvas canvas(screenshot);
        Annotation ann(kind, BLUE, 14, points, text, 56, 7, filled);
        canvas.annotations = {ann, Annotation("blur", BLUE, 2, {{150, 60}, {260, 200}})};
        canvas.render_image();
        // The second rebuild takes the annotation from what it kept.
        canvas.select(1);
        canvas.nudge_selected(1, 0);
        const QImage kept = canvas.render_image();
        const auto [difference, at] =
            largest_difference(kept, painted_afresh(screenshot, canvas.annotations));
        QVERIFY2(difference <= 2,
                 qPrintable(
                     QString("differs by %1 at (%2, %3)").arg(difference).arg(at.x()).arg(at.y())));
    }

    // Every change of a kept annotation shows in the next picture, undo included.
    void a_changed_annotation_is_painted_anew_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("colour") << 0;
        QTest::newRow("size") << 1;
        QTest::newRow("moved") << 2;
    }
    void a_changed_annotation_is_painted_anew() {
        QFETCH(int, change);
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("line", BLUE, 4, Points{{50, 100}, {350, 100}});
        const QImage before = canvas.render_image();
        QCOMPARE(before.pixel(200, 100), BLUE.rgb());
        canvas.select(0);
        if (change == 0)
            canvas.set_color(Qt::red);
        else if (change == 1)
            canvas.set_width(14);
        else
            canvas.nudge_selected(0, 40);
        const QImage after = canvas.render_image();
        const QPoint probe = change == 1   ? QPoint(200, 105)
                             : change == 2 ? QPoint(200, 140)
                                           : QPoint(200, 100);
        QCOMPARE(after.pixel(probe), change == 0 ? qRgb(255, 0, 0) : BLUE.rgb());
        if (change == 2)
            QCOMPARE(after.pixel(200, 100), qRgb(0, 0, 0));
        canvas.undo();
        QCOMPARE(canvas.render_image(), before);
    }

    // The blur takes what lies below from what the canvas kept, so that must follow every
    // change below it too.
    void blur_shows_what_lies_below_after_it_changed() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("rect", BLUE, 6, Points{{60, 60}, {340, 240}}, "", 24, 0,
                                        true);
        canvas.annotations.emplace_back("blur", BLUE, 2, Points{{100, 100}, {300, 200}});
        const QRgb blue_below = canvas.render_image().pixel(200, 150);
        QVERIFY2(qBlue(blue_below) > 100 && qRed(blue_below) < 30,
                 qPrintable(QString::number(blue_below, 16)));
        canvas.select(0);
        canvas.set_color(Qt::red);
        const QRgb red_below = canvas.render_image().pixel(200, 150);
        QVERIFY2(qRed(red_below) > 100 && qBlue(red_below) < 30,
                 qPrintable(QString::number(red_below, 16)));
        canvas.select(0);
        canvas.nudge_selected(0, 250);
        QCOMPARE(canvas.render_image().pixel(200, 150), qRgb(0, 0, 0));
    }

    // The backing image is painted again only where a change reaches, and a blur keeps what
    // it showed while nothing below it changes: after every step the picture, and the
    // zoomed-out view of it, must be what a canvas painting it whole shows.
    void every_edit_shows_as_if_painted_whole_data() {
        QTest::addColumn<Steps>("steps");
        const Step undo = [](AnnotationCanvas& canvas, Pointer&) { canvas.undo(); };
        const Step redo = [](AnnotationCanvas& canvas, Pointer&) { canvas.redo(); };
        QTest::newRow("undo after moving a blur over others")
            << Steps{[](AnnotationCanvas&, Pointer& pointer) {
                         pointer.drag({150, 200}, {250, 150});
                     },
                     undo, redo};
        QTest::newRow("an annotation below a blur moved")
            << Steps{[](AnnotationCanvas& canvas, Pointer&) {
                   canvas.select(1);
                   canvas.nudge_selected(-30, 10);
               }};
        QTest::newRow("a colour changed below two blurs")
            << Steps{[](AnnotationCanvas& canvas, Pointer&) {
                         canvas.select(0);
                         canvas.set_color(Qt::green);
                     },
                     undo};
        QTest::newRow("one below a blur deleted, undone and redone")
            << Steps{[](AnnotationCanvas& canvas, Pointer&) {
                         canvas.select(1);
                         canvas.delete_selected();
                     },
                     undo, redo};
        QTest::newRow("one above the blurs moved into them")
            << Steps{[](AnnotationCanvas& canvas, Pointer&) {
                   canvas.select(3);
                   canvas.nudge_selected(0, -60);
               }};
        QTest::newRow("a blur drawn over everything")
            << Steps{[](AnnotationCanvas& canvas, Pointer& pointer) {
                         canvas.set_tool("blur");
                         pointer.drag({20, 20}, {390, 290});
                     },
                     undo};
    }
    void every_edit_shows_as_if_painted_whole() {
        QFETCH(Steps, steps);
        const QPixmap screenshot = gradient(400, 300);
        AnnotationCanvas canvas(screenshot, 0.75);
        canvas.annotations = stacked_blurs();
        painted(canvas);
        Pointer pointer(canvas);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i](canvas, pointer);
            const QImage shown = painted(canvas);
            AnnotationCanvas whole(screenshot, 0.75);
            whole.annotations = canvas.annotations;
            whole.select(canvas.selected_index());
            const auto [difference, at] = largest_difference(shown, painted(whole));
            QVERIFY2(difference <= 1, qPrintable(QString("step %1 differs by %2 at (%3, %4)")
                                                     .arg(i)
                                                     .arg(difference)
                                                     .arg(at.x())
                                                     .arg(at.y())));
            QVERIFY2(canvas.render_image() == whole.render_image(),
                     qPrintable(QString("step %1 exports another picture").arg(i)));
        }
    }

    // While a blur is dragged, what lies below it is composed once; its frames must still
    // show what the finished picture shows at the blur's new place.
    void a_dragged_blur_shows_what_the_finished_picture_does() {
        AnnotationCanvas canvas(gradient(400, 300));
        canvas.annotations.emplace_back("ellipse", BLUE, 14, Points{{60, 60}, {340, 240}});
        canvas.annotations.emplace_back("blur", BLUE, 2, Points{{40, 40}, {160, 140}});
        glimbrel::test::Pointer pointer(canvas);
        pointer.press({100, 90});
        QImage frame;
        for (const QPointF to : {QPointF(150, 120), QPointF(200, 150), QPointF(240, 170)}) {
            pointer.move(to);
            frame = painted(canvas);
        }
        pointer.release({240, 170});
        // Inside the selection frame and its handles.
        const QRect inside = QRect(180, 120, 120, 100).adjusted(10, 10, -10, -10);
        const auto [difference, at] =
            largest_difference(frame.copy(inside), canvas.render_image().copy(inside));
        QVERIFY2(difference <= 2,
                 qPrintable(
                     QString("differs by %1 at (%2, %3)").arg(difference).arg(at.x()).arg(at.y())));
    }

    // A small repaint of a long stroke being drawn strokes only the part near it; what it
    // shows must be what a repaint of everything shows there.
    void a_small_repaint_of_a_stroke_shows_what_a_full_one_does_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pen") << "pen";
        QTest::newRow("highlighter") << "marker";
    }
    void a_small_repaint_of_a_stroke_shows_what_a_full_one_does() {
        QFETCH(QString, kind);
        AnnotationCanvas canvas(gradient(400, 300));
        canvas.set_tool(kind);
        canvas.set_width(14);
        const Points stroke = winding(400);
        glimbrel::test::Pointer pointer(canvas);
        pointer.press(stroke.first());
        for (const QPointF& p : stroke)
            pointer.move(p);
        const QImage full = painted(canvas);
        for (const QRect piece : {QRect(150, 100, 40, 30), QRect(0, 180, 120, 120)}) {
            QImage part(canvas.size(), QImage::Format_RGB32);
            part.fill(Qt::magenta);
            canvas.render(&part, piece.topLeft(), QRegion(piece), QWidget::RenderFlags());
            const QImage shown = part.copy(QRect(piece.topLeft(), piece.size()));
            const auto [difference, at] = largest_difference(shown, full.copy(piece));
            QVERIFY2(
                difference <= 1,
                qPrintable(
                    QString("differs by %1 at (%2, %3)").arg(difference).arg(at.x()).arg(at.y())));
        }
    }

    // Moving an annotation repaints where it was and where it now is, selection included,
    // not the whole canvas.
    void a_move_repaints_where_the_annotation_was_and_is() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{50, 50}, {150, 50}});
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        glimbrel::test::Pointer pointer(canvas);
        pointer.press({100, 50});
        pointer.move({110, 60});
        QTest::qWait(20);
        RepaintRecorder recorder;
        canvas.installEventFilter(&recorder);
        pointer.move({100, 150});
        QTest::qWait(50);
        const QRegion& repainted = recorder.region;
        for (const QPoint p : {QPoint(60, 60), QPoint(160, 60), QPoint(50, 150), QPoint(150, 150),
                               QPoint(150 + 6, 150)})
            QVERIFY2(repainted.contains(p),
                     qPrintable(QString("(%1, %2) not repainted").arg(p.x()).arg(p.y())));
        QVERIFY(!repainted.contains(QPoint(350, 250)));
        pointer.release({100, 150});
    }

    // Undo and redo repaint where the annotation was and is, not the whole canvas.
    void undo_and_redo_repaint_what_they_change() {
        AnnotationCanvas canvas(black);
        canvas.annotations.emplace_back("line", BLUE, 6, Points{{50, 50}, {150, 50}});
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.select(0);
        canvas.nudge_selected(0, 150);
        canvas.clear_selection();
        for (const bool undo : {true, false}) {
            QTest::qWait(20);
            RepaintRecorder recorder;
            canvas.installEventFilter(&recorder);
            undo ? canvas.undo() : canvas.redo();
            QTRY_VERIFY(!recorder.region.isEmpty());
            for (const QPoint p : {QPoint(50, 50), QPoint(150, 50), QPoint(50, 200)})
                QVERIFY2(recorder.region.contains(p),
                         qPrintable(QString("(%1, %2) not repainted").arg(p.x()).arg(p.y())));
            QVERIFY(!recorder.region.contains(QPoint(350, 120)));
            canvas.removeEventFilter(&recorder);
        }
        QCOMPARE(canvas.annotations[0].points.first(), QPointF(50, 200));
    }
};

QTEST_MAIN(TestCanvasCaches)
#include "test_canvas_caches.moc"
