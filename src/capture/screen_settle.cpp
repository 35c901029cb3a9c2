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
    const QPoint corner = origin + ((logical.topLeft() - origin).toPointF() * f).toPoint();
    const QSize size = (logical.size().toSizeF() * f).toSize();
    return {corner.x(), corner.y(), size.width(), size.height()};
}

} // namespace

ScreenSettle::ScreenSettle(QObject* parent) : QObject(parent) {
    _poll_timer.setInterval(POLL_MS);
    _poll_timer.setTimerType(Qt::PreciseTimer);
    connect(&_poll_timer, &QTimer::timeout, this, &ScreenSettle::_poll);
    _forget_timer.setSingleShot(true);
    _forget_timer.setTimerType(Qt::PreciseTimer);
    connect(&_forget_timer, &QTimer::timeout, this, [this] {
        _forget_settled();
        if (!_left.empty())
            _forget_timer.start(POLL_MS);
    });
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
    if (_left.empty())
        _watch = platform::watch_repaint();
    const std::size_t watched = _watch ? _watch->add(covered_area(window)) : 0;
    _left.push_back({watched, QDeadlineTimer(wait_ms, Qt::PreciseTimer)});
    if (_forget_timer.remainingTime() < wait_ms)
        _forget_timer.start(wait_ms);
}

void ScreenSettle::_forget_settled() {
    // What left long enough ago has had its time to be drawn over.
    std::erase_if(_left, [this](const Left& l) {
        return l.until.hasExpired() || (_watch && _watch->repainted(l.watched));
    });
    // Nothing to watch: the server stops reporting every drawing.
    if (_left.empty())
        _watch.reset();
}

void ScreenSettle::when_settled(std::function<void()> then) {
    _then = std::move(then);
    _poll_timer.stop();
    _forget_settled();
    if (_left.empty()) {
        QTimer::singleShot(0, this, &ScreenSettle::_finish);
        return;
    }
    _poll_timer.start();
}

void ScreenSettle::_poll() {
    _forget_settled();
    if (_left.empty())
        _finish();
}

void ScreenSettle::_finish() {
    _poll_timer.stop();
    if (auto then = std::exchange(_then, nullptr))
        then();
}

} // namespace glimbrel::capture
