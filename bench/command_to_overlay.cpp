// `glimbrel capture region` with a copy running, from the command's start to the overlay's
// first pixels on the X server, against the copy's own hotkey (xdotool key ctrl+alt+5) in
// the same run. Both are timed from outside: the root window's pixels are polled until the
// desktop under them shows dimmed. Run on an X display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench_command_to_overlay
// Prints the first run of each path and the medians of the rest in milliseconds.
#include "bench_desktop.h"
#include "bench_program.h"
#include "platform/qt_glue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

#include <cstdio>
#include <vector>

using namespace glimbrel;
using bench::median;
using bench::wait_ms;

namespace {

constexpr int RUNS = 16;
constexpr int WAIT_MS = 5000;

bool dimmed() {
    // In the desktop's left margin, which is background only.
    const QImage pixel = QGuiApplication::primaryScreen()->grabWindow(0, 2, 540, 1, 1).toImage();
    return !pixel.isNull() && qGray(pixel.pixel(0, 0)) < 200;
}

// Milliseconds from `trigger` until the pixels dim, or -1.
template <typename Trigger> double to_overlay(Trigger trigger) {
    QElapsedTimer since;
    since.start();
    trigger();
    while (since.elapsed() < WAIT_MS)
        if (dimmed())
            return since.nsecsElapsed() / 1e6;
    return -1;
}

void dismiss() {
    QProcess::execute("xdotool", {"key", "Escape"});
    QElapsedTimer since;
    since.start();
    while (dimmed() && since.elapsed() < WAIT_MS)
        wait_ms(10);
    wait_ms(300);
}

struct Path {
    const char* name;
    std::function<void()> trigger;
    double first = -1;
    std::vector<double> rest;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!platform::native_display()) {
        std::fprintf(stderr, "bench_command_to_overlay needs an X display\n");
        return 1;
    }
    const bench::ProgramProfile profile;

    bench::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    wait_ms(300);

    QProcess copy;
    copy.start(GLIMBREL_BINARY, {});
    // Ready once the hotkey works: then the socket is up as well.
    bool ready = false;
    for (int i = 0; i < 40 && !ready; ++i) {
        ready = to_overlay([] { QProcess::execute("xdotool", {"key", "ctrl+alt+5"}); }) >= 0;
        if (!ready)
            wait_ms(250);
    }
    if (!ready) {
        std::fprintf(stderr, "the copy never showed its overlay\n");
        return 1;
    }
    dismiss();

    Path paths[] = {
        {"command  glimbrel capture region",
         [] {
             QProcess::startDetached(GLIMBREL_BINARY, {"capture", "region"});
         },
         -1,
         {}},
        {"hotkey   xdotool key ctrl+alt+5",
         [] {
             QProcess::startDetached("xdotool", {"key", "ctrl+alt+5"});
         },
         -1,
         {}},
    };
    for (int i = 0; i < RUNS; ++i)
        for (Path& path : paths) {
            const double ms = to_overlay(path.trigger);
            if (i == 0)
                path.first = ms;
            else if (ms >= 0)
                path.rest.push_back(ms);
            dismiss();
        }

    for (const Path& path : paths)
        std::printf("%s: first %.1f ms, median %.1f ms of %zu\n", path.name, path.first,
                    median(path.rest), path.rest.size());
    std::printf("command minus hotkey: %.1f ms (goal: within 15 ms)\n",
                median(paths[0].rest) - median(paths[1].rest));
    QProcess::execute(GLIMBREL_BINARY, {"quit"});
    copy.waitForFinished(5000);
    return 0;
}
