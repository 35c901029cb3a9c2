// One scrolling capture of an area of the desktop: turns the wheel over it (or waits for
// the user to scroll where the session allows no synthetic input), grabs the area each time
// its pixels settle, and stitches the grabs. Runs on the GUI thread, driven by a timer.
#pragma once

#include "capture/scroll_frame.h"
#include "capture/scroll_stitch.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

namespace glimbrel::capture {

class ScrollingCapture : public QObject {
    Q_OBJECT

  public:
    // After a wheel turn the area counts as settled when two grabs in a row are equal, or
    // this long after the turn; a turn that changed nothing by then found the end.
    static constexpr int SETTLE_MS = 400;
    static constexpr int POLL_MS = 10;

    // `area` in desktop device pixels.
    ScrollingCapture(const QRect& area, int max_height, QObject* parent = nullptr);

    void start();
    // The user's Stop: ends with what was stitched.
    void stop();
    // The user scrolls from now on; a view is added whenever the area settles.
    void scroll_by_hand();
    bool manual() const { return _manual; }

  signals:
    // The stitched picture (null when there was none or no memory for it) and, when the
    // capture ended early for a reason the user should know, that reason.
    void finished(const QImage& picture, const QString& message);

  private:
    void _poll();
    void _on_settled(const QImage& grab);
    void _turn_wheel();
    void _finish(const QString& message);
    QImage _grab() const;

    int _max_height;
    bool _manual;
    ScrollFrame _frame;
    ScrollStitcher _stitcher;
    QTimer _poll_timer;
    QElapsedTimer _since_turn;
    QImage _accepted; // the last grab given to the stitcher
    QImage _previous; // the last poll's grab
    int _notches = 1;
    bool _measured = false;
    bool _done = false;
};

} // namespace glimbrel::capture
