// The small countdown shown before a delayed capture, in the bottom-right corner of the
// primary screen. It never takes the focus; the capture takes it off the screen before the
// grab.
#pragma once

#include <QLabel>
#include <QTimer>

namespace glimbrel::capture {

class Countdown : public QLabel {
    Q_OBJECT

  public:
    // Counts `seconds` down from now, showing itself.
    explicit Countdown(int seconds);

  signals:
    // The time is up; the countdown is still on screen.
    void finished();

  private:
    void _tick();

    QTimer _timer;
    int _left;
};

} // namespace glimbrel::capture
