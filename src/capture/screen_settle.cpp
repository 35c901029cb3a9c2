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
// While a watched window is shown: reports are read before many pile up.
constexpr int READ_MS = 50;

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
    _forget_timer.setInterval(READ_MS);
    connect(&_forget_timer, &QTimer::timeout, this, &ScreenSettle::_forget_settled);
}

ScreenSettle::~ScreenSettle() = default;

void ScreenSettle::watch_hiding(QWidget* window) {
    window->installEventFilter(this);
}

bool ScreenSettle::eventFilter(QObject* watched, QEvent* event) {
    if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow()) {
        if (event->type() == QEvent::Show)
            _note(window);
        else if (event->type() == QEvent::Hide)
            leaving(window, MENU_WAIT_MS);
    }
    return QObject::eventFilter(watched, event);
}

ScreenSettle::Left& ScreenSettle::_note(const QWidget* window) {
    for (Left& l : _left)
        if (l.window == window)
            return l;
    if (_left.empty())
        _watch = platform::watch_repaint();
    const std::size_t watched = _watch ? _watch->add(window->winId(), covered_area(window)) : 0;
    _forget_timer.start();
    return _left.emplace_back(Left{window, watched, std::nullopt});
}

void ScreenSettle::leaving(const QWidget* window, int wait_ms) {
    _forget_settled();
    // Noted before its hiding: the wait counts from the first.
    if (Left& left = _note(window); !left.until)
        left.until = QDeadlineTimer(wait_ms, Qt::PreciseTimer);
}

void ScreenSettle::_forget_settled() {
    // What left long enough ago has had its time to be drawn over.
    std::erase_if(_left, [this](const Left& l) {
        return (l.until && l.until->hasExpired()) || (_watch && _watch->repainted(l.watched));
    });
    // Nothing to watch: the server stops reporting every drawing.
    if (_left.empty()) {
        _watch.reset();
        _forget_timer.stop();
    }
}

bool ScreenSettle::_waiting() const {
    return std::any_of(_left.begin(), _left.end(), [](const Left& l) { return l.until; });
}

void ScreenSettle::when_settled(std::function<void()> then) {
    _then = std::move(then);
    _poll_timer.stop();
    _forget_settled();
    if (!_waiting()) {
        QTimer::singleShot(0, this, &ScreenSettle::_finish);
        return;
    }
    _poll_timer.start();
}

void ScreenSettle::_poll() {
    _forget_settled();
    if (!_waiting())
        _finish();
}

void ScreenSettle::_finish() {
    _poll_timer.stop();
    if (auto then = std::exchange(_then, nullptr))
        then();
}

} // namespace glimbrel::capture
