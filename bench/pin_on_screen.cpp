// Ctrl+P in an editor to the pin's pixels on the X server: the real program holds a capture
// of the whole screen in an editor (Ctrl+Alt+6); Ctrl+P goes through XTest and a pixel of the
// editor's top bar is polled until the pin (the picture at 1:1, as large as the screen) shows there
// instead. Escape closes the pin and a click on the bar gives the editor the keyboard again before
// the next run. Run at 4K, on two cores and on all:
//   GLIMBREL_TEST_SCREEN=3840x2160x24 taskset -c 0,1 scripts/test-session.sh
//   build/bench/bench_pin_on_screen
// Prints the first run and the median with its spread of the rest, in milliseconds.
#include "bench_desktop.h"
#include "bench_program.h"
#include "fake_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <X11/keysym.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int RUNS = 12;
constexpr int WAIT_MS = 5000;
// The editor's top bar.
const QRgb BAR = 0x252525;

QString output_of(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(WAIT_MS);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void xdotool(const QStringList& arguments) {
    QProcess::execute("xdotool", arguments);
}

QRgb pixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()
               ->grabWindow(0, at.x(), at.y(), 1, 1)
               .toImage()
               .pixel(0, 0) &
           0xffffff;
}

// A point of the editor's top bar between its buttons, once an editor is on screen.
std::optional<QPoint> bar_point() {
    const QString id =
        output_of("xdotool", {"search", "--onlyvisible", "--name", "^Glimbrel [0-9]"}).trimmed();
    if (id.isEmpty() || id.contains('\n'))
        return std::nullopt;
    const QString info = output_of("xwininfo", {"-id", id});
    const auto number = [&](const char* label) {
        return QRegularExpression(QString(label) + R"(:\s+(-?\d+))")
            .match(info)
            .captured(1)
            .toInt();
    };
    const QPoint at(number("Absolute upper-left X") + number("Width") / 2,
                    number("Absolute upper-left Y") + 6);
    if (pixel(at) != BAR)
        return std::nullopt;
    return at;
}

template <typename Probe> bool wait_for(Probe probe) {
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < WAIT_MS)
        if (probe())
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_pin_on_screen needs an X display\n");
        return 1;
    }
    const bench::ProgramProfile profile;
    bench::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    bench::wait_ms(300);

    QProcess copy;
    copy.start(GLIMBREL_BINARY, {});
    std::optional<QPoint> bar;
    for (int i = 0; i < 40 && !bar; ++i) {
        // The full-screen hotkey: until the copy holds it, the press reaches nobody.
        xdotool({"key", "ctrl+alt+6"});
        QElapsedTimer since;
        since.start();
        while (!(bar = bar_point()) && since.elapsed() < 1500)
            bench::wait_ms(50);
    }
    if (!bar) {
        std::fprintf(stderr, "no editor came on screen\n");
        return 1;
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("screen %dx%d, editor bar probed at %d,%d\n", screen.width(), screen.height(),
                bar->x(), bar->y());

    bench::fake_input();
    double first = -1;
    std::vector<double> rest;
    for (int i = 0; i < RUNS; ++i) {
        xdotool({"mousemove", QString::number(bar->x()), QString::number(bar->y()), "click", "1"});
        bench::wait_ms(200);
        QElapsedTimer since;
        since.start();
        bench::fake_input().keys({XK_Control_L, XK_p});
        if (!wait_for([&] { return pixel(*bar) != BAR; })) {
            std::fprintf(stderr, "run %d: no pin came on screen\n", i);
            continue;
        }
        const double ms = since.nsecsElapsed() / 1e6;
        if (i == 0)
            first = ms;
        else
            rest.push_back(ms);
        xdotool({"key", "Escape"});
        if (!wait_for([&] { return pixel(*bar) == BAR; }))
            std::fprintf(stderr, "run %d: the pin did not close\n", i);
        bench::wait_ms(200);
    }
    std::sort(rest.begin(), rest.end());
    if (rest.empty()) {
        std::fprintf(stderr, "no runs\n");
        return 1;
    }
    std::printf("Ctrl+P to the pin on screen: first %.1f ms, median %.1f ms (%.1f to %.1f) of "
                "%zu (goal: 50 ms)\n",
                first, bench::median(rest), rest.front(), rest.back(), rest.size());
    QProcess::execute(GLIMBREL_BINARY, {"quit"});
    copy.waitForFinished(5000);
    return 0;
}
