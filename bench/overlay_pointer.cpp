// The overlay following the pointer before any button is down, on the current X display;
// run it on a 4K one, on 2 cores (taskset -c 0,1 before the session) and on all of them:
//   GLIMBREL_TEST_SCREEN=3840x2160x24 scripts/test-session.sh build/bench/bench_overlay_pointer
// The overlay takes a window with a click and has six windows on its picture. Every step is
// a real pointer move sent through the X server (xdotool); its clock starts when the motion
// reaches the program and stops when the changed pixels are read back from the root window:
//   - the outline going from one window to the next (goal: 8 ms);
//   - the magnifier following the pointer inside one window (goal: 4 ms).
// The first frame of each is its own figure; then median and spread of the others.
#include "bench_desktop.h"
#include "bench_frames.h"
#include "bench_scene.h"
#include "bench_session.h"
#include "capture/region_selector.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <vector>

using namespace glimbrel;
using bench::around;
using bench::move_to;
using bench::report;
using bench::timed_step;
using bench::untimed_step;
using bench::wait_ms;

namespace {

// Six windows over a 4K desktop, scaled to the screen; two of them overlap.
std::vector<QRect> windows_on(QSize screen) {
    const double kx = screen.width() / 3840.0, ky = screen.height() / 2160.0;
    std::vector<QRect> windows;
    for (const QRect& r :
         {QRect(200, 150, 1100, 800), QRect(1500, 200, 1000, 700), QRect(2700, 150, 900, 900),
          QRect(300, 1200, 1200, 800), QRect(1300, 1100, 1300, 900), QRect(2800, 1300, 800, 600)})
        windows.emplace_back(int(r.x() * kx), int(r.y() * ky), int(r.width() * kx),
                             int(r.height() * ky));
    return windows;
}

// The pointer goes from window to window; the outline is seen at the middle of the top edge
// of the window it goes to.
void bench_hover(capture::RegionSelector& selector, const std::vector<QRect>& windows) {
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
        const QRect& to = windows[(i + 1) % windows.size()];
        const QPoint edge = selector.mapToGlobal(QPoint(to.center().x(), to.top()));
        frames.push_back(timed_step(move_to(selector.mapToGlobal(to.center())), around(edge, 3)));
    }
    report("overlay, the outline following the pointer to the next window", frames);
}

// The pointer goes to and fro inside one window; the magnifier is seen where it lands.
void bench_loupe(capture::RegionSelector& selector, const QRect& window) {
    const QPoint start = window.center();
    untimed_step(move_to(selector.mapToGlobal(start)));
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
        const QPoint to = start + (i % 2 ? QPoint() : QPoint(40, 24));
        const QRect loupe = selector.loupe_rect()->translated(to - start);
        frames.push_back(timed_step(move_to(selector.mapToGlobal(to)),
                                    QRect(selector.mapToGlobal(loupe.topLeft()), loupe.size())));
    }
    report("overlay, the magnifier following the pointer", frames);
}

} // namespace

int main(int argc, char** argv) {
    bench::OwnProfile profile;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.installNativeEventFilter(bench::input_clock());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const auto windows = windows_on(screen);
    std::printf("screen %d x %d, %zu windows\n", screen.width(), screen.height(), windows.size());
    const QImage picture = bench::desktop(screen.width(), screen.height());
    capture::RegionSelector selector(picture);
    selector.setAttribute(Qt::WA_DeleteOnClose, false);
    // Window frames in the desktop's device pixels, as the capture session hands them over.
    std::vector<QRect> frames;
    for (const QRect& w : windows)
        frames.push_back(w.translated(QPoint(-1, -1)));
    selector.set_windows(frames, true);
    untimed_step(move_to(QPoint(5, 5)));
    selector.show();
    wait_ms(600);
    bench_hover(selector, windows);
    bench_loupe(selector, windows[4]);
    bench::xdotool().closeWriteChannel();
    bench::xdotool().waitForFinished(3000);
    return 0;
}
