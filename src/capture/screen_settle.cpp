/*
 * Remembers which desktop areas hidden windows covered, each with a deadline, and holds back a
 * callback until those areas are repainted or the latest deadline passes. Areas come in through
 * leaving(), called directly or from the event filter when a watched window hides. when_settled()
 * hands them to one repaint watch and starts the poll timer; _finish() then ends the wait.
 * Deadlines run from leaving(), so time spent before when_settled() already counts.
 */
#include "capture/screen_settle.h"

#include "platform/repaint_watch.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace glimbrel::capture {
namespace {

// The repaint is seen within a millisecond or two of the drawing.
constexpr int POLL_MS = 1;

// Where `window` covers the desktop, frame included, in device pixels.
platform::PixelRect covered_area(const QWidget* window) {
    const QRect logical = window->frameGeometry();
    const QScreen* screen = window->screen();
    if (!screen)
        return {logical.x(), logical.y(), logical.width(), logical.height()};
    const qreal f = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // Scales the offset within the screen but not the screen's own origin. With origin (1920, 0)
    // and factor 1.5, a window at (2020, 100) gives (2070, 150).
    const QPoint corner = origin + ((logical.topLeft() - origin).toPointF() * f).toPoint();
    const QSize size = (logical.size().toSizeF() * f).toSize();
    return {corner.x(), corner.y(), size.width(), size.height()};
}

} // namespace

ScreenSettle::ScreenSettle(QObject* parent) : QObject(parent) {
    _poll_timer.setInterval(POLL_MS);
    _poll_timer.setTimerType(Qt::PreciseTimer);
    connect(&_poll_timer, &QTimer::timeout, this, &ScreenSettle::_poll);
}

ScreenSettle::~ScreenSettle() = default;

void ScreenSettle::watch_hiding(QWidget* window) {
    window->installEventFilter(this);
}

bool ScreenSettle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide)
        if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
            leaving(window, MENU_WAIT_MS);
    return QObject::eventFilter(watched, event);
}

void ScreenSettle::leaving(const QWidget* window, int wait_ms) {
    _forget_settled();
    _left.push_back({covered_area(window), QDeadlineTimer(wait_ms, Qt::PreciseTimer)});
}

void ScreenSettle::_forget_settled() {
    // What left long enough ago has had its time to be drawn over.
    std::erase_if(_left, [](const Left& l) { return l.until.hasExpired(); });
}

void ScreenSettle::when_settled(std::function<void()> then) {
    _then = std::move(then);
    _poll_timer.stop();
    _watch.reset();
    _forget_settled();
    if (_left.empty()) {
        QTimer::singleShot(0, this, &ScreenSettle::_finish);
        return;
    }
    std::vector<platform::PixelRect> areas;
    _until = QDeadlineTimer(0);
    for (const Left& l : _left) {
        areas.push_back(l.area);
        // One watch covers all areas, so the latest deadline bounds them together.
        _until = std::max(_until, l.until);
    }
    _left.clear();
    _watch = platform::watch_repaint(areas);
    _poll_timer.start();
}

void ScreenSettle::_poll() {
    // Without a watch the deadline alone ends the wait.
    if (_until.hasExpired() || (_watch && _watch->repainted()))
        _finish();
}

void ScreenSettle::_finish() {
    _poll_timer.stop();
    _watch.reset();
    // Emptied before the call, so that the callback can call when_settled() itself without its new
    // callback being wiped afterwards.
    if (auto then = std::exchange(_then, nullptr))
        then();
}

} // namespace glimbrel::capture
