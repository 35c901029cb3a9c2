// `glimbrel capture region` with a copy running, from the command's start to the overlay's
// first pixels on screen, against the copy's own hotkey (xdotool key ctrl+alt+5) in the same
// run. Both are timed from outside: a pixel of the screen is polled until the desktop under
// it shows dimmed. Run on an X display, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench_command_to_overlay
// or in a Wayland session, where the picture comes through the desktop portal and there is
// no hotkey to press (grim reads the pixel, so the poll is coarser):
//   GLIMBREL_TEST_SCREEN=3840x2160 scripts/wayland-session.sh build/bench/bench_command_to_overlay
// Prints the first run of each path and the medians of the rest in milliseconds.
#include "bench_desktop.h"
#include "bench_program.h"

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

// In the desktop's left margin, which is background only.
constexpr int PROBE_X = 2, PROBE_Y = 540;

// How a session shows its pixels and takes key presses from outside.
struct Session {
    const char* platform; // the toolkit's
    QImage (*probe)();
    QStringList escape; // a command that presses Escape
    QStringList hotkey; // one that presses the region hotkey; empty: none
    // Closes the box a copy without a tray shows (it would keep the keyboard); empty: none.
    QStringList close_box;
};

QImage x11_probe() {
    return QGuiApplication::primaryScreen()->grabWindow(0, PROBE_X, PROBE_Y, 1, 1).toImage();
}

QImage grim_probe() {
    QProcess grim;
    grim.start("grim", {"-g", QStringLiteral("%1,%2 1x1").arg(PROBE_X).arg(PROBE_Y), "-"});
    grim.waitForFinished(WAIT_MS);
    return QImage::fromData(grim.readAllStandardOutput(), "PNG");
}

const Session SESSIONS[] = {
    {"xcb", &x11_probe, {"xdotool", "key", "Escape"}, {"xdotool", "key", "ctrl+alt+5"}, {}},
    // A virtual keyboard's first key is lost unless the focused window had a moment to see
    // the keyboard arrive.
    {"wayland",
     &grim_probe,
     {"wtype", "-s", "300", "-k", "Escape"},
     {},
     {"wtype", "-s", "300", "-k", "Return"}},
};

const Session* session() {
    for (const Session& s : SESSIONS)
        if (QGuiApplication::platformName() == QLatin1String(s.platform))
            return &s;
    return nullptr;
}

bool dimmed() {
    const QImage pixel = session()->probe();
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

void run(const QStringList& command) {
    QProcess::execute(command.first(), command.mid(1));
}

void dismiss() {
    run(session()->escape);
    QElapsedTimer since;
    since.start();
    while (dimmed() && since.elapsed() < WAIT_MS)
        wait_ms(10);
    wait_ms(300);
}

void command() {
    QProcess::startDetached(GLIMBREL_BINARY, {"capture", "region"});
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
    if (!session()) {
        std::fprintf(stderr, "bench_command_to_overlay needs an X display or a Wayland session\n");
        return 1;
    }
    const bench::ProgramProfile profile;
    const bool hotkey = !session()->hotkey.isEmpty();

    bench::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    wait_ms(300);

    QProcess copy;
    copy.start(GLIMBREL_BINARY, {});
    if (!session()->close_box.isEmpty()) {
        wait_ms(2000);
        run(session()->close_box);
    }
    // Ready once the trigger works: then the socket is up as well.
    bool ready = false;
    for (int i = 0; i < 40 && !ready; ++i) {
        ready = to_overlay([&] { hotkey ? run(session()->hotkey) : command(); }) >= 0;
        if (!ready)
            wait_ms(250);
    }
    if (!ready) {
        std::fprintf(stderr, "the copy never showed its overlay\n");
        return 1;
    }
    dismiss();

    std::vector<Path> paths{{"command  glimbrel capture region", &command, -1, {}}};
    if (hotkey)
        paths.push_back(
            {"hotkey   xdotool key ctrl+alt+5",
             [] { QProcess::startDetached(session()->hotkey.first(), session()->hotkey.mid(1)); },
             -1,
             {}});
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
    if (hotkey)
        std::printf("command minus hotkey: %.1f ms (goal: within 15 ms)\n",
                    median(paths[0].rest) - median(paths[1].rest));
    QProcess::execute(GLIMBREL_BINARY, {"quit"});
    copy.waitForFinished(5000);
    return 0;
}
