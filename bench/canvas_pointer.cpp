// Handling one pointer move, repaint included, on a 4K canvas with 50 annotations at fit
// zoom: while a 2 000-point pen stroke is drawn, and while an annotation is moved. Prints
// medians in milliseconds.
#include "bench_scene.h"

#include <QApplication>
#include <QMouseEvent>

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

void send(QWidget& widget, QEvent::Type type, QPointF image_pos, double zoom) {
    const QPointF local = image_pos * zoom;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Median time of one move plus the repaint it asks for, over `moves` moves along `path`.
template <class Path>
double median_move_ms(bench::Canvas& canvas, int moves, Path&& path, PaintCounter& counter) {
    int step = 0;
    const int before = counter.paints;
    const double median = bench::median_ms(moves, [&] {
        send(canvas, QEvent::MouseMove, path(++step), canvas.zoom());
        QCoreApplication::processEvents();
    });
    if (counter.paints - before < moves)
        std::printf("  (only %d paints for %d moves)\n", counter.paints - before, moves);
    return median;
}

// A point on annotation `index` that picks it, found along its first segment.
QPointF grip_of(bench::Canvas& canvas, int index) {
    const auto& points = canvas.annotations[index].points;
    for (double t = 0.5; t < 1.0; t += 0.02)
        for (const double u : {t, 1 - t}) {
            const QPointF p = points.first() + (points[1] - points.first()) * u;
            if (canvas._hit_test(p) == index)
                return p;
        }
    return points.first();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QPixmap screenshot = QPixmap::fromImage(bench::desktop());
    const double fit = 0.42;
    bench::Canvas canvas(screenshot, fit);
    canvas.annotations = bench::mixed_annotations(screenshot.width(), screenshot.height());
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    canvas.show();
    QCoreApplication::processEvents();

    // A pen stroke winding across the picture from a spot where nothing is picked.
    canvas.set_tool("pen");
    QPointF start(200, 200);
    while (canvas._hit_test(start) >= 0)
        start += QPointF(37, 23);
    send(canvas, QEvent::MouseButtonPress, start, fit);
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
    send(canvas, QEvent::MouseButtonRelease, stroke(2000), fit);
    QCoreApplication::processEvents();
    std::printf("  stroke committed with %lld points\n",
                static_cast<long long>(canvas.annotations.back().points.size()));
    canvas.undo();

    // Moving picks the annotation up, then every move repaints the whole canvas.
    canvas.set_tool("arrow");
    for (const int index : {0, 15}) {
        const QPointF grip = grip_of(canvas, index);
        send(canvas, QEvent::MouseButtonPress, grip, fit);
        QCoreApplication::processEvents();
        const auto along = [&](int i) {
            return grip + QPointF(20 + i * 2.0, 10 + 80 * std::sin(i / 25.0));
        };
        const double ms = median_move_ms(canvas, 300, along, counter);
        std::printf("moving %s (index %d), one move of 300 at zoom %.2f: %.2f ms\n",
                    qPrintable(canvas.annotations[index].tool), index, fit, ms);
        send(canvas, QEvent::MouseButtonRelease, along(300), fit);
        QCoreApplication::processEvents();
        canvas.undo();
    }
    return 0;
}
