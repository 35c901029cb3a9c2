// `glimbrel capture region` with a copy running, from the command's start to the overlay's
// first pixels on screen, against the copy's own hotkey (Ctrl+Alt+5) and, with a
// tray host, a click on its tray menu's "Capture area", in the same run. All are timed from
// outside, from the key press or click sent to the X server (XTest) or the command's start:
// a pixel of the screen is polled until the desktop under it shows dimmed. The first capture after
// start is its own figure; then rounds one after another (the copy keeps its overlay and grab
// buffers a few seconds), then rounds after 10 s of idle (everything let go), and the copy's
// resident size when idle before and after. Run in the test session (tray host included), e.g.
//   GLIMBREL_TEST_SCREEN=3840x2160x24 scripts/test-session.sh taskset -c 0,1
//     build/bench/bench_command_to_overlay   (one line)
// or in a Wayland session, where the picture comes through the desktop portal and there is
// no hotkey to press (grim reads the pixel, so the poll is coarser):
//   GLIMBREL_TEST_SCREEN=3840x2160 scripts/wayland-session.sh build/bench/bench_command_to_overlay
// Prints milliseconds: the first run, then median, min and max of the others.
#include "bench_desktop.h"
#include "bench_program.h"
#include "e2e_process.h"
#include "fake_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace glimbrel;
using bench::median;
using bench::wait_ms;

namespace {

constexpr int RUNS = 12;
constexpr int IDLE_ROUNDS = 3;
constexpr int WAIT_MS = 5000;

// In the desktop's left margin, which is background only.
constexpr int PROBE_X = 2, PROBE_Y = 540;

// How a session shows its pixels and takes key presses from outside.
struct Session {
    const char* platform; // the toolkit's
    QImage (*probe)();
    QStringList escape; // a command that presses Escape
    bool hotkey;        // whether the region hotkey can be pressed through XTest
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
    {"xcb", &x11_probe, {"xdotool", "key", "Escape"}, true, {}},
    // A virtual keyboard's first key is lost unless the focused window had a moment to see
    // the keyboard arrive.
    {"wayland",
     &grim_probe,
     {"wtype", "-s", "300", "-k", "Escape"},
     false,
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
    while (since.elapsed() < WAIT_MS) {
        if (dimmed())
            return since.nsecsElapsed() / 1e6;
        // The desktop below draws itself again when a menu leaves it, as a program would.
        QCoreApplication::processEvents();
    }
    return -1;
}

// Control_L, Alt_L and 5 in one request each, flushed together: a helper program would add
// its start and the gaps it leaves between a chord's keys.
void press_region_hotkey() {
    bench::fake_input().keys({0xffe3, 0xffe9, '5'});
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

// How a path asks for the overlay: `ready` sets the stage untimed (false: it could not),
// `trigger` is what the clock times.
struct Path {
    Path(
        const char* name, std::function<void()> trigger,
        std::function<bool()> ready = [] { return true; })
        : name(name), trigger(std::move(trigger)), ready(std::move(ready)) {}
    const char* name;
    std::function<void()> trigger;
    std::function<bool()> ready;
    std::vector<double> runs;
    std::vector<double> idle;
};

// The tray menu opened with a click on the docked icon; `entry` is then where its first
// entry, "Capture area", lies.
bool open_tray_menu(QPoint& entry) {
    const auto icon = glimbrel::test::docked_icon();
    if (!icon)
        return false;
    const QStringList before = glimbrel::test::visible_window_ids();
    // Apart from the last click by more than the double-click interval: a double click on
    // the icon is a capture of its own.
    wait_ms(600);
    run({"xdotool", "mousemove", QString::number(icon->geometry.center().x()),
         QString::number(icon->geometry.center().y()), "click", "1"});
    const auto menu = glimbrel::test::poll(3000, [&before]() -> std::optional<QRect> {
        for (const QString& id : glimbrel::test::visible_window_ids())
            if (auto w = glimbrel::test::describe(id);
                w && !before.contains(id) && w->override_redirect && w->geometry.height() > 200)
                return w->geometry;
        return std::nullopt;
    });
    if (!menu)
        return false;
    // Past the menu's top padding, halfway down the first entry.
    entry = QPoint(menu->center().x(), menu->top() + 18);
    // The toolkit takes clicks on the menu once it has shown it.
    wait_ms(200);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!session()) {
        std::fprintf(stderr, "bench_command_to_overlay needs an X display or a Wayland session\n");
        return 1;
    }
    const bench::ProgramProfile profile;
    const bool hotkey = session()->hotkey;
    if (hotkey)
        bench::fake_input(); // connected before any clock runs

    bench::Desktop desktop;
    // Below the tray host's panel, which stays clickable.
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 40, 0, 0));
    desktop.show();
    wait_ms(300);

    QProcess copy;
    copy.start(GLIMBREL_BINARY, {});
    if (!session()->close_box.isEmpty()) {
        wait_ms(2000);
        run(session()->close_box);
    }
    const QString pid = QString::number(copy.processId());
    // Ready once the trigger works: then the socket is up as well. The first that works is
    // the first capture after start.
    double first = -1;
    for (int i = 0; i < 40 && first < 0; ++i) {
        first = to_overlay([&] { hotkey ? press_region_hotkey() : command(); });
        if (first < 0)
            wait_ms(250);
    }
    if (first < 0) {
        std::fprintf(stderr, "the copy never showed its overlay\n");
        return 1;
    }
    dismiss();
    std::printf("screen %d x %d; first capture after start (%s): %.1f ms\n",
                QGuiApplication::primaryScreen()->size().width(),
                QGuiApplication::primaryScreen()->size().height(), hotkey ? "hotkey" : "command",
                first);

    std::vector<Path> paths{{"command  glimbrel capture region", &command}};
    if (hotkey)
        paths.push_back({"hotkey   Ctrl+Alt+5", &press_region_hotkey});
    if (glimbrel::test::docked_icon()) {
        static QPoint entry;
        paths.push_back({"tray     click on \"Capture area\"",
                         [] { bench::fake_input().click(entry); },
                         [] { return open_tray_menu(entry); }});
    }
    const auto measure = [](Path& path, std::vector<double>& into) {
        if (!path.ready())
            return;
        if (const double ms = to_overlay(path.trigger); ms >= 0)
            into.push_back(ms);
        dismiss();
    };
    const int let_go_ms = 10500;
    wait_ms(let_go_ms);
    const double idle_before = bench::resident_mb(pid);
    for (int i = 0; i < RUNS; ++i)
        for (Path& path : paths)
            measure(path, path.runs);
    // The hotkey (or the command) and the tray's entry after the copy has let go.
    for (int i = 0; i < IDLE_ROUNDS; ++i)
        for (Path& path : paths)
            if (&path != &paths.front() || !hotkey) {
                wait_ms(let_go_ms);
                measure(path, path.idle);
            }
    wait_ms(let_go_ms);
    const double idle_after = bench::resident_mb(pid);

    for (const Path& path : paths) {
        std::printf("%s: one after another %s\n", path.name, bench::spread_text(path.runs).c_str());
        if (!path.idle.empty())
            std::printf("%s: after %.1f s idle %s\n", path.name, let_go_ms / 1000.0,
                        bench::spread_text(path.idle).c_str());
    }
    if (hotkey)
        std::printf("command minus hotkey: %.1f ms (goal: within 15 ms)\n",
                    median(paths[0].runs) - median(paths[1].runs));
    std::printf("resident when idle: %.1f MB after start, %.1f MB after the runs\n", idle_before,
                idle_after);
    QProcess::execute(GLIMBREL_BINARY, {"quit"});
    copy.waitForFinished(5000);
    return 0;
}
