/*
 * A frameless label that places itself near the bottom-right corner of the primary screen's
 * available area, then rewrites its text on each tick of a one-second timer until the count runs
 * out and it signals the end.
 */
#include "capture/countdown.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimbrel::capture {

Countdown::Countdown(int seconds)
    : QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                          Qt::WindowDoesNotAcceptFocus),
      _left(seconds) {
    setObjectName("capture_countdown");
    setWindowTitle("Glimbrel countdown");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAlignment(Qt::AlignCenter);
    setStyleSheet("QLabel { background: #2a2a2a; color: white; font-size: 15px;"
                  " border: 1px solid #0078d4; padding: 10px 18px; }");
    setAccessibleName("Capture countdown");
    _timer.setInterval(1000);
    // A coarse timer may end each second up to 5 % early.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &Countdown::_tick);
    setText(QString("Capture in %1 s").arg(_left));
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - 16, area.bottom() - height() - 16);
    }
    show();
    _timer.start();
}

void Countdown::_tick() {
    // Started with 3, the ticks leave 2, 1 and then 0, which ends the count. The decrement comes
    // before the test, so a start of 0 still waits for one tick.
    if (--_left > 0) {
        setText(QString("Capture in %1 s").arg(_left));
        return;
    }
    _timer.stop();
    emit finished();
}

} // namespace glimbrel::capture
