// The capture path on the current X display (run it on one of each size, e.g.
//   xvfb-run -s "-screen 0 3840x2160x24" build/bench_capture):
//   - capture_screen alone;
//   - the controller's global hotkey (the key press as it reaches the program) to the dimmed
//     overlay on the server's screen, found by reading back a patch of the root window; the
//     first capture after start on its own (nothing of the capture path in memory yet), then
//     median and spread of the others, then of captures after the overlay was let go;
//   - the same from a click on the tray menu's "Capture area", the menu closing before the grab;
//   - one repaint of the overlay while dragging (mouse move handled, region painted and
//     flushed to the server).
// Prints medians in milliseconds. Pin it (taskset -c 0,1) for the figures on 2 cores.
#include "app/glimbrel.h"
#include "bench_desktop.h"
#include "bench_session.h"
#include "capture/capture_screen.h"
#include "capture/capture_session.h"
#include "capture/region_selector.h"
#include "platform/qt_glue.h"
#include "platform/screen_grab.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace glimbrel;
using bench::Desktop;
using bench::median;
using bench::spread_text;
using bench::wait_ms;

namespace {

// The first grab pays for fresh pages in the X server and here: its own figure.
void bench_capture_screen() {
    std::vector<double> runs;
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer t;
        t.start();
        const QImage image = capture::capture_screen();
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("capture_screen: first %.1f ms, then %s\n", runs.front(),
                spread_text({runs.begin() + 1, runs.end()}).c_str());
}

// Mean brightness of a small patch of the X server's root window, read back from the
// server: what is on screen, not what a widget believes it painted.
double patch_brightness(QScreen* screen, QPoint at) {
    const QImage patch = screen->grabWindow(0, at.x(), at.y(), 8, 8).toImage();
    double sum = 0;
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x)
            sum += qGray(patch.pixel(x, y));
    return patch.isNull() ? -1 : sum / (patch.width() * patch.height());
}

// The X events a run starts with: a core key press (code 2; the top bit marks synthetic
// events), or a button release, which the toolkit takes as an XInput 2 event (a generic
// event, code 35, of type 5).
struct XEvent {
    unsigned code;
    unsigned generic_type = 0;
    bool matches(const unsigned char* event) const {
        if ((event[0] & 0x7f) != code)
            return false;
        std::uint16_t type = 0;
        if (generic_type)
            std::memcpy(&type, event + 8, sizeof type);
        return type == generic_type;
    }
};
constexpr XEvent KEY_PRESS = {2};
constexpr XEvent BUTTON_RELEASE = {35, 5};

// Notes when the server's event (the key press of the hotkey, the click on a menu entry)
// reaches the program, before the controller's filters take it.
class EventClock : public QAbstractNativeEventFilter {
  public:
    explicit EventClock(XEvent event) : event_(event) {}
    QElapsedTimer since_event;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" &&
            event_.matches(static_cast<const unsigned char*>(message)))
            since_event.start();
        return false;
    }

  private:
    XEvent event_;
};

// How a run asks for the overlay: what it does, and the code of the event it starts with.
struct Trigger {
    std::function<void()> act;
    XEvent event;
};

struct Spread {
    double first = -1;
    std::vector<double> rest;
};

capture::RegionSelector* shown_selector() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* selector = qobject_cast<capture::RegionSelector*>(w); selector && w->isVisible())
            return selector;
    return nullptr;
}

// The real controller's path: its global hotkey or its tray menu, the capture session with
// its settle wait and grab, the overlay. The clock stops when a patch of the root window is
// dimmed. Between runs `pause_ms`: longer than the session keeps its overlay, every run
// builds it anew.
Spread bench_to_overlay(int runs, int pause_ms, const Trigger& trigger) {
    EventClock clock(trigger.event);
    qApp->installNativeEventFilter(&clock);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint patch(screen->geometry().width() - 12, screen->geometry().height() - 12);
    const double bright = patch_brightness(screen, patch);
    Spread spread;
    for (int i = 0; i < runs; ++i) {
        clock.since_event.invalidate();
        trigger.act();
        QElapsedTimer guard;
        guard.start();
        double ms = -1;
        while (guard.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (clock.since_event.isValid() && patch_brightness(screen, patch) < bright * 0.8) {
                ms = clock.since_event.nsecsElapsed() / 1e6;
                break;
            }
        }
        if (ms < 0) {
            std::fprintf(stderr, "no dimmed overlay on screen after the request\n");
            break;
        }
        (i == 0 ? spread.first : spread.rest.emplace_back()) = ms;
        if (auto* selector = shown_selector()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(selector, &escape);
        }
        wait_ms(pause_ms);
    }
    qApp->removeNativeEventFilter(&clock);
    return spread;
}

const Trigger HOTKEY = {
    [] {
        QProcess::startDetached(QStringLiteral("xdotool"), {"key", "ctrl+alt+5"});
    },
    KEY_PRESS};

// The tray's menu opened in the middle of the screen, its "Capture area" clicked: the menu
// leaves the screen just before the grab.
Trigger menu_entry(app::Glimbrel& controller) {
    return {[&controller] {
                QMenu* menu = controller.tray->contextMenu();
                menu->popup(QGuiApplication::primaryScreen()->geometry().center());
                wait_ms(200);
                for (QAction* action : menu->actions())
                    if (action->text().startsWith("Capture area")) {
                        const QPoint at = menu->mapToGlobal(menu->actionGeometry(action).center());
                        QProcess::startDetached(QStringLiteral("xdotool"),
                                                {"mousemove", QString::number(at.x()),
                                                 QString::number(at.y()), "click", "1"});
                    }
            },
            BUTTON_RELEASE};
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
    bench::OwnProfile profile;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!platform::native_display()) {
        std::fprintf(stderr, "bench_capture needs an X display\n");
        return 1;
    }
    const QSize device = QGuiApplication::primaryScreen()->size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    wait_ms(300);

    std::printf("desktop %d x %d\n", device.width(), device.height());
    bench_capture_screen();
    // The controller's first capture finds no grab buffers in memory, as after a real start.
    platform::release_grab_buffers();
    app::Glimbrel controller(qApp);
    const Spread overlay = bench_to_overlay(15, 300, HOTKEY);
    std::printf("hotkey press to dimmed overlay on screen: first after start %.1f ms; then, "
                "one after another, %s\n",
                overlay.first, spread_text(overlay.rest).c_str());
    Spread menu = bench_to_overlay(11, 300, menu_entry(controller));
    menu.rest.push_back(menu.first);
    std::printf("click on the tray menu's entry to dimmed overlay on screen: %s\n",
                spread_text(menu.rest).c_str());
    const int let_go = capture::CaptureSession::KEEP_AFTER_CAPTURE_MS + 500;
    wait_ms(let_go);
    Spread idle = bench_to_overlay(4, let_go, HOTKEY);
    idle.rest.push_back(idle.first);
    std::printf("hotkey press to dimmed overlay on screen after the overlay was let go: %s\n",
                spread_text(idle.rest).c_str());
    std::printf("overlay repaint while dragging: median %.2f ms\n", bench_drag_repaint());
    return 0;
}
