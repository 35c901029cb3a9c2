// One paint of a 4K canvas with 50 annotations while one of them is dragged, at fit zoom and
// at 1.0, and one rebuild of the backing image: the paint calls alone, offscreen. What the
// user sees on screen is bench_frames_on_screen's. Prints medians in milliseconds.
#include "bench_scene.h"
#include "widgets/frame_threads.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QPixmap screenshot = QPixmap::fromImage(bench::desktop());
    bench::AnnotationCanvas canvas(screenshot, 0.42);
    canvas.annotations = bench::mixed_annotations(screenshot.width(), screenshot.height());

    // A nudge moves one annotation: the backing image is rebuilt with it painted anew.
    int nudges = 0;
    const auto rebuild = [&] {
        canvas.select(bench::FREE_ARROW);
        canvas.nudge_selected(++nudges % 2 ? 1 : -1, 0);
        canvas.render_image();
    };
    const double first = bench::median_ms(1, rebuild);
    std::printf("backing image rebuild (50 annotations, 2 blurs): first %.1f ms (every "
                "annotation painted), then %.1f ms; with the pool at one thread %.1f ms\n",
                first, bench::median_ms(15, rebuild), [&] {
                    const glimbrel::widgets::FrameThreads one_thread;
                    return bench::median_ms(15, rebuild);
                }());

    // Press on an arrow: it leaves the backing image and is drawn live.
    const int dragged = bench::FREE_ARROW;
    bench::send(canvas, QEvent::MouseButtonPress, bench::inside_of(canvas, dragged), canvas.zoom());
    int step = 0;
    const auto drag_frame = [&](const QRegion& region, QImage& target) {
        ++step;
        for (QPointF& p : canvas.annotations[dragged].points)
            p += QPointF(step % 2 ? 1 : -1, 0);
        canvas.render(&target, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    };

    for (const double zoom : {0.42, 1.0}) {
        canvas.set_zoom(zoom);
        QImage full(canvas.size(), QImage::Format_RGB32);
        drag_frame(QRegion(canvas.rect()), full); // builds the display copy once
        std::printf("drag paint at zoom %.2f, whole canvas %dx%d: %.2f ms\n", zoom, canvas.width(),
                    canvas.height(),
                    bench::median_ms(60, [&] { drag_frame(QRegion(canvas.rect()), full); }));
        if (zoom >= 1.0) {
            const QRect viewport(1000, 600, 1600, 900);
            QImage part(viewport.size() + QSize(1000, 600), QImage::Format_RGB32);
            std::printf("drag paint at zoom %.2f, 1600x900 viewport: %.2f ms\n", zoom,
                        bench::median_ms(60, [&] { drag_frame(QRegion(viewport), part); }));
        }
    }

    // For comparison: the painter scaling the native backing image on every paint.
    QImage target(QSize(1612, 907), QImage::Format_RGB32);
    std::printf("reference: native backing image scaled by the painter at 0.42: %.2f ms\n",
                bench::median_ms(30, [&] {
                    QPainter p(&target);
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.scale(0.42, 0.42);
                    p.drawImage(QPointF(0, 0), canvas.view().backing().image());
                }));
    return 0;
}
