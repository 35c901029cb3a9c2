// Stitching a scrolling capture: 30 grabs of 1920 x 1080 of a page of text, each scrolled a
// third of the screen further, into one tall picture, as the capture does after each grab
// and once at the end. The first run apart, then the median of the runs with their spread;
// the picture is checked against the page. Run it pinned to two cores (taskset -c 0,1).
//   bench_scroll_stitch [runs]
#include "capture/scroll_stitch.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int GRABS = 30;
constexpr int STEP = HEIGHT / 3;

QImage text_page(int height) {
    QImage page(WIDTH, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(Qt::black);
    for (int y = 0, n = 1; y < height; y += 22, ++n)
        p.drawText(QRect(16, y, WIDTH - 32, 22), Qt::AlignVCenter,
                   QString("%1  The quick brown fox jumps over the lazy dog; line %2 of the log, "
                           "checksum %3")
                       .arg(n, 5)
                       .arg(n)
                       .arg(n * 2654435761u % 1000003u));
    return page;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QImage page = text_page(HEIGHT + (GRABS - 1) * STEP);
    std::vector<QImage> grabs;
    for (int i = 0; i < GRABS; ++i)
        grabs.push_back(page.copy(0, i * STEP, WIDTH, HEIGHT));

    QImage picture;
    const auto stitch = [&] {
        QElapsedTimer timer;
        timer.start();
        glimbrel::capture::ScrollStitcher stitcher(30000);
        for (const QImage& grab : grabs)
            stitcher.add(grab);
        picture = stitcher.result();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double first = stitch();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(stitch());
    std::sort(times.begin(), times.end());
    std::printf("stitch %d grabs of %dx%d: first %.1f ms, median %.1f ms [%.1f-%.1f] over %d "
                "runs; %s\n",
                GRABS, WIDTH, HEIGHT, first, times[times.size() / 2], times.front(), times.back(),
                runs, picture == page ? "picture equals the page" : "PICTURE DIFFERS");
    return picture == page ? 0 : 1;
}
