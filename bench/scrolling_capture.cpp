// A scrolling capture of a page 20 screens tall with the real program: from the release of
// the drag that selects the area (the capture starts) to the editor on screen with the
// stitched picture, polled every 10 ms. The list program (tests/support/scroll_list.cpp)
// fills most of the screen; each run starts both programs afresh, the first run is
// reported apart. The figure is bounded by the list's own redraws after each wheel turn.
// Run it in a session of its own, pinned to two cores:
//   taskset -c 0,1 scripts/test-session.sh build/bench/bench_scrolling_capture [runs]
#include "bench_program.h"
#include "e2e_process.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using glimbrel::test::poll;
using glimbrel::test::run;

constexpr int SCREENS = 20;
constexpr int WINDOW_HEIGHT = 900;

bool editor_shown() {
    return !run("xdotool", {"search", "--onlyvisible", "--name", "^Glimbrel [0-9:]+$"})
                .trimmed()
                .isEmpty();
}

// Milliseconds from the release to the editor, or -1.
double one_run() {
    QProcess list;
    list.start(SCROLL_LIST, {"--size", QString("1600x%1").arg(WINDOW_HEIGHT), "--lines",
                             QString::number(SCREENS * WINDOW_HEIGHT / 24), "--step", "40"});
    QProcess app;
    app.start(GLIMBREL_BINARY, {"capture", "scrolling"});
    const auto stop = [&] {
        for (QProcess* p : {&app, &list}) {
            p->kill();
            p->waitForFinished();
        }
    };
    QByteArray line;
    poll(10000, [&] {
        list.waitForReadyRead(50);
        line += list.readAllStandardOutput();
        return line.contains('\n');
    });
    const QStringList words = QString::fromLatin1(line).trimmed().split(' ');
    if (words.size() != 5 || !poll(15000, glimbrel::test::overlay_shown)) {
        stop();
        return -1;
    }
    const int x = words[1].toInt(), y = words[2].toInt();
    const int w = words[3].toInt(), h = words[4].toInt();
    run("xdotool", {"mousemove", QString::number(x), QString::number(y), "mousedown", "1",
                    "mousemove", QString::number(x + w - 1), QString::number(y + h - 1)});
    QElapsedTimer timer;
    run("xdotool", {"mouseup", "1"});
    timer.start();
    bool shown = false;
    while (!shown && timer.elapsed() < 120000) {
        shown = editor_shown();
        if (!shown)
            QThread::msleep(10);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    stop();
    return shown ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bench::ProgramProfile profile;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double first = one_run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        if (const double ms = one_run(); ms >= 0)
            times.push_back(ms);
    if (first < 0 || times.empty()) {
        std::fprintf(stderr, "no editor came\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("scrolling capture of %d screens (%d px): first %.0f ms, median %.0f ms "
                "[%.0f-%.0f] over %zu runs\n",
                SCREENS, SCREENS * WINDOW_HEIGHT, first, times[times.size() / 2], times.front(),
                times.back(), times.size());
    return 0;
}
