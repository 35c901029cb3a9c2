// Handling one pointer move, repaint included, on a 4K canvas with 50 annotations at fit
// zoom: while a 2 000-point pen stroke is drawn, and while an annotation is moved. Prints
// medians in milliseconds. The calls alone, offscreen; what the user sees on screen is
// bench_frames_on_screen's.
#include "bench_scene.h"

#include <QApplication>

#include <cmath>

namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Median time of one move plus the repaint it asks for, over `moves` moves along `path`.
template <class Path>
double median_move_ms(bench::AnnotationCanvas& canvas, int moves, Path&& path,
                      PaintCounter& counter) {
    int step = 0;
    const int before = counter.paints;
    const double median = bench::median_ms(moves, [&] {
        bench::send(canvas, QEvent::MouseMove, path(++step), canvas.zoom());
        QCoreApplication::processEvents();
    });
    if (counter.paints - before < moves)
        std::printf("  (only %d paints for %d moves)\n", counter.paints - before, moves);
    return median;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QPixmap screenshot = QPixmap::fromImage(bench::desktop());
    const double fit = 0.42;
    bench::AnnotationCanvas canvas(screenshot, fit);
    canvas.annotations = bench::mixed_annotations(screenshot.width(), screenshot.height());
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    canvas.show();
    QCoreApplication::processEvents();

    // A pen stroke winding across the picture from a spot where nothing is picked.
    canvas.set_tool("pen");
    QPointF start(200, 200);
    while (glimbrel::editor::topmost_at(canvas.annotations, start, fit) >= 0)
        start += QPointF(37, 23);
    bench::send(canvas, QEvent::MouseButtonPress, start, fit);
    QCoreApplication::processEvents();
    const auto stroke = [&](int i) {
        return start + QPointF(i * 1.6, 300 * std::sin(i / 40.0) + i * 0.4);
    };
    const double first = median_move_ms(canvas, 1800, stroke, counter);
    const auto tail = [&](int i) { return stroke(1800 + i); };
    const double last = median_move_ms(canvas, 200, tail, counter);
    std::printf("pen stroke at zoom %.2f (%dx%d), one move: %.2f ms over the first 1800 moves, "
                "%.2f ms over the last 200\n",
                fit, canvas.width(), canvas.height(), first, last);
    bench::send(canvas, QEvent::MouseButtonRelease, stroke(2000), fit);
    QCoreApplication::processEvents();
    std::printf("  stroke committed with %lld points\n",
                static_cast<long long>(canvas.annotations.back().points.size()));
    canvas.undo();

    // Moving picks the annotation up, then every move repaints the whole canvas.
    canvas.set_tool("arrow");
    for (const int index : {bench::FREE_ARROW, bench::BLUR_OVER_15}) {
        const QPointF grip = bench::inside_of(canvas, index);
        bench::send(canvas, QEvent::MouseButtonPress, grip, fit);
        QCoreApplication::processEvents();
        const auto along = [&](int i) {
            return grip + QPointF(20 + i * 2.0, 10 + 80 * std::sin(i / 25.0));
        };
        const double ms = median_move_ms(canvas, 300, along, counter);
        std::printf("moving %s (index %d), one move of 300 at zoom %.2f: %.2f ms\n",
                    qPrintable(glimbrel::editor::kind_name(canvas.annotations[index].tool)), index,
                    fit, ms);
        bench::send(canvas, QEvent::MouseButtonRelease, along(300), fit);
        QCoreApplication::processEvents();
        canvas.undo();
    }
    return 0;
}
