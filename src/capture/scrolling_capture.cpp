/*
 * Runs the capture as a loop on one timer: each poll grabs the area, a settled grab goes to the
 * stitcher, and an appended one turns the wheel for the next. The loop ends in _finish, on a stop,
 * a failed grab, a refused wheel turn or any stitcher answer but appended. In manual mode the
 * wheel is left alone and the polls wait for the next settled change.
 */
#include "capture/scrolling_capture.h"

#include "capture/desktop_layout.h"
#include "core/logging.h"
#include "platform/qt_glue.h"
#include "platform/screen_grab.h"
#include "platform/synthetic_scroll.h"

#include <algorithm>
#include <cmath>

namespace glimbrel::capture {
namespace {

constexpr int MAX_NOTCHES = 20;

QString manual_hint(bool manual) {
    return manual ? QStringLiteral("This desktop lets no program scroll another: scroll by "
                                   "hand, each view is added when it settles")
                  : QString();
}

platform::PixelRect pixel_rect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

// _manual is declared before _frame, so it already holds its value when the frame's arguments read
// it.
ScrollingCapture::ScrollingCapture(const QRect& area, int max_height, QObject* parent)
    : QObject(parent), _max_height(max_height), _manual(!platform::synthetic_scroll_available()),
      _frame(area, manual_hint(_manual), _manual), _stitcher(max_height) {
    _poll_timer.setInterval(POLL_MS);
    connect(&_poll_timer, &QTimer::timeout, this, &ScrollingCapture::_poll);
    connect(&_frame, &ScrollFrame::stop_requested, this, &ScrollingCapture::stop);
    connect(&_frame, &ScrollFrame::manual_requested, this, &ScrollingCapture::scroll_by_hand);
}

void ScrollingCapture::start() {
    _frame.show();
    // The pointer rests over the area from the first grab on, so that a hover mark under it
    // is in every grab alike.
    if (!_manual) {
        const QRect area = _frame.grab_area();
        platform::scroll_down({area.center().x(), area.center().y()}, 0);
    }
    _since_turn.start();
    _poll_timer.start();
}

void ScrollingCapture::stop() {
    _finish({});
}

void ScrollingCapture::scroll_by_hand() {
    _manual = true;
}

QImage ScrollingCapture::_grab() const {
    std::vector<platform::PixelRect> monitors;
    for (const QRect& r : desktop_layout().monitors)
        monitors.push_back(pixel_rect(r));
    auto raw = platform::grab_desktop(pixel_rect(_frame.grab_area()), monitors);
    return raw ? platform::to_qimage(std::move(*raw)) : QImage();
}

void ScrollingCapture::_poll() {
    const QImage grab = _grab();
    if (grab.isNull()) {
        _finish("The screen could not be read; the scrolling capture stopped.");
        return;
    }
    const bool steady = grab == _previous;
    _previous = grab;
    // _accepted is null until the first append, so the very first grab counts as changed.
    const bool changed = grab != _accepted;
    if (_manual) {
        // An unchanged view is held back here: the stitcher would answer unchanged and end the
        // capture whenever the user paused.
        if (steady && changed)
            _on_settled(grab);
    } else if ((steady && changed) || _since_turn.elapsed() >= SETTLE_MS) {
        // Once SETTLE_MS has passed, the grab goes in even when unchanged or still moving; an
        // unchanged one makes the stitcher report the end.
        _on_settled(grab);
    }
}

void ScrollingCapture::_on_settled(const QImage& grab) {
    switch (_stitcher.add(grab)) {
    case ScrollStitcher::Added::appended:
        _accepted = grab;
        _frame.set_height(_stitcher.height());
        // The first grab is appended with a shift of 0, so measuring waits for a later one, while
        // _notches is still 1.
        if (!_measured && _stitcher.last_shift() > 0) {
            // One notch moved the content by last_shift rows: step about a third of the area.
            _measured = true;
            const double third = grab.height() / 3.0;
            // With 900 rows and a notch of 100, 300 / 100 gives 3 notches. A notch of 640 rounds
            // to 0 and is raised to 1; one of 3 asks for 100 and gets 20.
            _notches = std::clamp(int(std::lround(third / _stitcher.last_shift())), 1, MAX_NOTCHES);
        }
        _turn_wheel();
        return;
    case ScrollStitcher::Added::unchanged:
        _finish({});
        return;
    case ScrollStitcher::Added::no_match:
        _finish(QString("The scrolling capture stopped: the content changed in a way that "
                        "scrolling does not explain (an animation, or new content). The picture "
                        "keeps the %1 px stitched so far.")
                    .arg(_stitcher.height()));
        return;
    case ScrollStitcher::Added::full:
        _frame.set_height(_stitcher.height());
        _finish(QString("The scrolling capture stopped at the maximum height of %1 px "
                        "(\"scrolling_max_height\" in settings.json).")
                    .arg(_max_height));
        return;
    }
}

void ScrollingCapture::_turn_wheel() {
    _since_turn.start();
    if (_manual)
        return;
    const QRect area = _frame.grab_area();
    if (!platform::scroll_down({area.center().x(), area.center().y()}, _notches))
        _finish("The desktop refused to scroll; the picture holds what was stitched so far.");
}

void ScrollingCapture::_finish(const QString& message) {
    // A stop can arrive after the capture has ended; finished is emitted once only.
    if (_done)
        return;
    _done = true;
    _poll_timer.stop();
    _frame.hide();
    const QImage picture = _stitcher.result();
    // A null picture with a height above 0 means the memory for it could not be had. With no grab
    // stitched the height is 0, and the caller's message stands.
    if (picture.isNull() && _stitcher.height() > 0) {
        emit finished(picture, QString("Not enough memory for a picture of %1 × %2 px.")
                                   .arg(_frame.grab_area().width())
                                   .arg(_stitcher.height()));
        return;
    }
    if (!message.isEmpty())
        log::get("glimbrel")->warn("{}", message.toStdString());
    emit finished(picture, message);
}

} // namespace glimbrel::capture
