// The capture path on the current X display (run it on one of each size, e.g.
//   xvfb-run -s "-screen 0 3840x2160x24" build/bench_capture):
//   - capture_screen alone;
//   - a global hotkey's key press (as it reaches the native event filter) to the overlay's
//     first paint, the 50 ms settle wait included;
//   - one repaint of the overlay while dragging (mouse move handled, region painted and
//     flushed to the server).
// Prints medians in milliseconds.
#include "bench_desktop.h"
#include "capture/capture_screen.h"
#include "capture/region_selector.h"
#include "hotkeys/hotkey_filter.h"
#include "platform/hotkeys.h"
#include "platform/qt_glue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace glimbrel;
using bench::median;
using bench::wait_ms;

namespace {

// The overlay, reporting the end of its first paint.
class TimedSelector : public capture::RegionSelector {
  public:
    using RegionSelector::RegionSelector;
    void on_next_paint(std::function<void()> painted) { painted_ = std::move(painted); }

  protected:
    void paintEvent(QPaintEvent* e) override {
        RegionSelector::paintEvent(e);
        if (painted_)
            std::exchange(painted_, nullptr)();
    }

  private:
    std::function<void()> painted_;
};

double bench_capture_screen() {
    std::vector<double> runs;
    for (int i = 0; i < 35; ++i) {
        QElapsedTimer t;
        t.start();
        const QImage image = capture::capture_screen();
        if (i >= 5)
            runs.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(runs);
}

// Same steps as the controller's capture: events settle, 50 ms wait, grab, overlay (the
// controller keeps its closed overlay for the next capture, and so does this).
double bench_hotkey_to_overlay() {
    auto hotkeys = platform::create_global_hotkeys();
    QElapsedTimer since_press;
    std::unique_ptr<TimedSelector> selector;
    bool done = false;
    double painted_ms = 0;
    hotkeys::HotkeyFilter filter(*hotkeys, [&](int) {
        since_press.start();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::sendPostedEvents();
        QTimer::singleShot(50, [&] {
            const QImage shot = capture::capture_screen();
            if (selector)
                selector->set_image(shot);
            else
                selector = std::make_unique<TimedSelector>(shot);
            selector->on_next_paint([&] {
                painted_ms = since_press.nsecsElapsed() / 1e6;
                done = true;
            });
            selector->show();
        });
    });
    qApp->installNativeEventFilter(&filter);
    if (hotkeys->register_hotkey(1, platform::MOD_CONTROL | platform::MOD_ALT, '5')) {
        std::fprintf(stderr, "cannot register Ctrl+Alt+5\n");
        return -1;
    }
    std::vector<double> runs;
    for (int i = 0; i < 12; ++i) {
        done = false;
        QProcess::startDetached(QStringLiteral("xdotool"), {"key", "ctrl+alt+5"});
        QElapsedTimer guard;
        guard.start();
        while (!done && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (done && i >= 2)
            runs.push_back(painted_ms);
        if (selector)
            selector->close();
        wait_ms(150);
    }
    qApp->removeNativeEventFilter(&filter);
    return median(runs);
}

double bench_drag_repaint() {
    capture::RegionSelector selector(capture::capture_screen());
    selector.setAttribute(Qt::WA_DeleteOnClose, false);
    selector.show();
    wait_ms(300);
    const QSize size = selector.size();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, selector.mapToGlobal(p), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&selector, &event);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    std::vector<double> runs;
    const int steps = 200;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p(20 + (size.width() - 60) * i / steps, 20 + (size.height() - 60) * i / steps);
        QElapsedTimer t;
        t.start();
        send(QEvent::MouseMove, p, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(runs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!platform::native_display()) {
        std::fprintf(stderr, "bench_capture needs an X display\n");
        return 1;
    }
    const QSize device = QGuiApplication::primaryScreen()->size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    bench::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    wait_ms(300);

    std::printf("desktop %d x %d\n", device.width(), device.height());
    std::printf("capture_screen: median %.1f ms\n", bench_capture_screen());
    std::printf("hotkey press to overlay first paint: median %.1f ms\n", bench_hotkey_to_overlay());
    std::printf("overlay repaint while dragging: median %.2f ms\n", bench_drag_repaint());
    return 0;
}
