// What the benchmarks of frames on the X display share: a clock that starts when an input
// event reaches the program, one xdotool for the whole run, a step timed until its pixels
// are on the server, and the report of first frame, median and spread.
#pragma once

#include "bench_desktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Starts its clock at the first key, button or motion event (core or XInput 2) that reaches
// the program after it is armed.
class InputClock : public QAbstractNativeEventFilter {
  public:
    void arm() {
        _armed = true;
        since.invalidate();
    }
    QElapsedTimer since;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // X protocol codes: KeyPress 2, ButtonPress 4, ButtonRelease 5, MotionNotify 6 and
        // GenericEvent 35, which carries XInput 2's pointer events. The top bit marks
        // synthetic events.
        if (!_armed || type != "xcb_generic_event_t")
            return false;
        const unsigned code = *static_cast<const unsigned char*>(message) & 0x7f;
        if (code == 2 || code == 4 || code == 5 || code == 6 || code == 35) {
            since.start();
            _armed = false;
        }
        return false;
    }

  private:
    bool _armed = false;
};

inline InputClock* input_clock() {
    static InputClock clock;
    return &clock;
}

inline QImage on_screen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// One xdotool for the whole run, reading its commands line by line: no process is started
// (nor a large one forked) while a frame is timed.
inline QProcess& xdotool() {
    static QProcess* process = [] {
        auto* p = new QProcess;
        p->start(QStringLiteral("xdotool"), {QStringLiteral("-")});
        p->waitForStarted(3000);
        return p;
    }();
    return *process;
}

inline void send(const QStringList& command) {
    xdotool().write((command.join(' ') + '\n').toUtf8());
    xdotool().waitForBytesWritten(1000);
}

// Milliseconds from the event reaching the program until `shown` holds for what `area` of
// the screen shows, or -1 when it did not within 3 s.
template <class Shown> double until_shown(const QRect& area, Shown shown) {
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (input_clock()->since.isValid() && shown(on_screen(area)))
            return input_clock()->since.nsecsElapsed() / 1e6;
    }
    return -1;
}

// Sends `command`, then waits until the event has reached the program and `area` of the
// screen differs from what it showed before. Milliseconds, or -1 when nothing changed.
inline double timed_step(const QStringList& command, const QRect& area) {
    const QImage before = on_screen(area);
    input_clock()->arm();
    send(command);
    return until_shown(area, [&](const QImage& now) { return now != before; });
}

// A step whose first frame may be a quick one: the time until `area` first changes, and
// until it shows `settled`.
struct Settling {
    double first;
    double settled;
};
inline Settling timed_settling(const QStringList& command, const QRect& area,
                               const QImage& settled) {
    const QImage before = on_screen(area);
    input_clock()->arm();
    send(command);
    const double first = until_shown(area, [&](const QImage& now) { return now != before; });
    return {first, until_shown(area, [&](const QImage& now) { return now == settled; })};
}

// Sends `command` and lets the program handle what it caused.
inline void untimed_step(const QStringList& command) {
    send(command);
    wait_ms(150);
}

// Modifiers held down while it lives, so that a chord's clock starts at the key that acts:
// xdotool presses a chord's modifiers some milliseconds before its key, and a clock armed for
// the chord would count that gap.
class HeldKeys {
  public:
    explicit HeldKeys(const QString& modifiers) : _modifiers(modifiers) {
        untimed_step({"keydown", _modifiers});
    }
    ~HeldKeys() { untimed_step({"keyup", _modifiers}); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

  private:
    QString _modifiers;
};

inline QStringList move_to(QPoint p) {
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

inline QRect around(QPointF p, int radius) {
    return QRect(p.toPoint() - QPoint(radius, radius), QSize(2 * radius, 2 * radius));
}

// "first F ms; median M ms (min A, max B, N frames)"; missed frames are counted apart.
inline void report(const char* what, const std::vector<double>& frames) {
    std::vector<double> seen;
    for (const double ms : frames)
        if (ms >= 0)
            seen.push_back(ms);
    const std::size_t missed = frames.size() - seen.size();
    if (seen.size() < 2) {
        std::printf("%s: no frames seen on screen (%zu missed)\n", what, missed);
        return;
    }
    const double first = frames.front();
    std::vector<double> rest(seen.begin() + (frames.front() >= 0 ? 1 : 0), seen.end());
    std::sort(rest.begin(), rest.end());
    std::printf("%s: first %.1f ms; then median %.1f ms (min %.1f, max %.1f, %zu frames)", what,
                first, median(rest), rest.front(), rest.back(), rest.size());
    if (missed)
        std::printf(", %zu not seen", missed);
    std::printf("\n");
}

} // namespace bench
