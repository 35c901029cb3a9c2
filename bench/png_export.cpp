// PNG of a real 4K desktop (bench/fixtures/desktop-3840x2160.png) and of the synthetic busy
// desktop of the editor benchmarks by our writer, as the editor's save and upload call it,
// against Qt's default writer on the same picture: median time with its spread, bytes, and
// whether the file decodes to the same pixels. Run it pinned (taskset -c 0,1) and on all
// cores; Qt's writer uses one either way.
//   bench_png_export [runs] [picture.png]
#include "bench_scene.h"
#include "editor/image_encoder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using glimbrel::editor::PngFilter;
using glimbrel::editor::PngOptions;

// Wall time as the user waits (the first run apart: cold caches, fresh threads), and the CPU
// time of all threads, which a loaded machine inflates less.
struct Timing {
    double first = 0, median = 0, low = 0, high = 0, cpu = 0;
};

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Timing timed(int runs, const std::function<void()>& work) {
    QElapsedTimer first;
    first.start();
    work();
    const double first_ms = static_cast<double>(first.nsecsElapsed()) / 1e6;
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpu_start = cpu_ms();
        timer.start();
        work();
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpu_ms() - cpu_start);
    }
    const double mid = median(wall);
    return {first_ms, mid, wall.front(), wall.back(), median(cpu)};
}

void report(const char* name, const Timing& t, qsizetype bytes, const Timing& qt,
            qsizetype qt_bytes) {
    std::printf("%-30s first %6.1f  %7.1f ms [%6.1f-%6.1f] cpu %6.1f ms  %6.3f MB  %5.2fx Qt's "
                "speed  %+5.1f%% bytes\n",
                name, t.first, t.median, t.low, t.high, t.cpu, static_cast<double>(bytes) / 1e6,
                qt.median / t.median, 100.0 * static_cast<double>(bytes - qt_bytes) / qt_bytes);
}

bool same_pixels(const QByteArray& png, const QImage& picture) {
    return QImage::fromData(png, "PNG").convertToFormat(picture.format()) == picture;
}

// Our writer and its variants against Qt's on `picture`; false when a file decodes wrong.
bool compare(const QImage& picture, int runs) {
    QByteArray qt_bytes;
    const Timing qt = timed(runs, [&] {
        qt_bytes.clear();
        QBuffer buffer(&qt_bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(picture);
    });
    report("Qt's writer (default)", qt, qt_bytes.size(), qt, qt_bytes.size());

    QByteArray ours;
    const Timing our = timed(runs, [&] { ours = glimbrel::editor::encode_image(picture, "PNG"); });
    report("encode_image(\"PNG\")", our, ours.size(), qt, qt_bytes.size());
    if (!same_pixels(ours, picture)) {
        std::printf("  MISMATCH: decoded pixels differ from the picture\n");
        return false;
    }

    // Other settings, to show what each costs and saves.
    struct Variant {
        const char* name;
        PngOptions options;
    };
    const auto with = [](auto change) {
        PngOptions options;
        change(options);
        return options;
    };
    const Variant variants[] = {
        {"zlib level 4, up (before)", {4, 0, PngFilter::Up}},
        {"zlib level 6, adaptive", {6, 0, PngFilter::Adaptive}},
        {"default, adaptive", with([](PngOptions& o) { o.filter = PngFilter::Adaptive; })},
        {"default, chain 24", with([](PngOptions& o) { o.max_chain = 24; })},
        {"default, chain 40", with([](PngOptions& o) { o.max_chain = 40; })},
        {"default, 1 thread", with([](PngOptions& o) { o.threads = 1; })},
    };
    for (const Variant& v : variants) {
        QByteArray bytes;
        const Timing t =
            timed(runs, [&] { bytes = glimbrel::editor::encode_png(picture, v.options); });
        report(v.name, t, bytes.size(), qt, qt_bytes.size());
        if (!same_pixels(bytes, picture))
            std::printf("  MISMATCH: decoded pixels differ from the picture\n");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2])
                 : QStringLiteral(GLIMBREL_SOURCE_DIR "/bench/fixtures/desktop-3840x2160.png");
    const QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d runs, %d CPUs usable\n", runs, QThread::idealThreadCount());
    std::printf("\n%s: %dx%d\n", qPrintable(path), picture.width(), picture.height());
    bool ok = compare(picture, runs);
    const QImage busy = bench::desktop();
    std::printf("\nsynthetic busy desktop: %dx%d\n", busy.width(), busy.height());
    ok = compare(busy, runs) && ok;
    return ok ? 0 : 1;
}
