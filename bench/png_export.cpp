// render_to_bytes("PNG") of a 4K canvas with 50 annotations against Qt's own PNG writer on
// the same picture: median time and size. Also a few encoder settings for comparison.
#include "bench_scene.h"

#include "editor/image_encoder.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QPixmap screenshot = QPixmap::fromImage(bench::desktop());
    bench::AnnotationCanvas canvas(screenshot);
    canvas.annotations = bench::mixed_annotations(screenshot.width(), screenshot.height());
    const QImage picture = canvas.render_image().convertToFormat(QImage::Format_RGB32);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;

    QByteArray qt_bytes;
    const double qt_ms = bench::median_ms(runs, [&] {
        qt_bytes.clear();
        QBuffer buffer(&qt_bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "PNG").write(picture);
    });
    std::printf("Qt PNG writer (default):      %7.1f ms  %8.3f MB\n", qt_ms, qt_bytes.size() / 1e6);

    QByteArray ours;
    const double our_ms = bench::median_ms(runs, [&] { ours = canvas.render_to_bytes("PNG"); });
    std::printf(
        "render_to_bytes(\"PNG\"):       %7.1f ms  %8.3f MB  (%.1fx faster, %+.1f%% bytes)\n",
        our_ms, ours.size() / 1e6, qt_ms / our_ms,
        100.0 * (ours.size() - qt_bytes.size()) / qt_bytes.size());
    if (QImage::fromData(ours, "PNG").convertToFormat(QImage::Format_RGB32) != picture)
        std::printf("  MISMATCH: decoded bytes differ from the picture\n");

    using glimbrel::editor::PngFilter;
    struct Variant {
        const char* name;
        glimbrel::editor::PngOptions options;
    };
    const Variant variants[] = {
        {"level 1, sub", {1, PngFilter::Sub, 0}},
        {"level 2, up", {2, PngFilter::Up, 0}},
        {"level 3, sub", {3, PngFilter::Sub, 0}},
        {"level 3, up", {3, PngFilter::Up, 0}},
        {"level 3, paeth", {3, PngFilter::Paeth, 0}},
        {"level 4, up", {4, PngFilter::Up, 0}},
        {"level 6, up", {6, PngFilter::Up, 0}},
        {"level 3, up, 1 thread", {3, PngFilter::Up, 1}},
        {"level 3, up, 2 threads", {3, PngFilter::Up, 2}},
    };
    for (const Variant& v : variants) {
        QByteArray bytes;
        const double ms = bench::median_ms(
            runs, [&] { bytes = glimbrel::editor::encode_png(picture, v.options); });
        std::printf("  encode_png %-24s %7.1f ms  %8.3f MB  (%+.1f%% bytes)\n", v.name, ms,
                    bytes.size() / 1e6, 100.0 * (bytes.size() - qt_bytes.size()) / qt_bytes.size());
    }
    return 0;
}
