// The wait between taking windows off the screen and grabbing it: until the desktop shows
// again what lay below them, as long as the programs there (or the compositing manager) take
// to draw it, never longer than a fixed time from the hiding; none when nothing left. A
// window is watched from before it leaves (a watched one from its showing on), so a quick
// repaint below is never missed.
#pragma once

#include "platform/screen_grab.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace glimbrel::platform {
class RepaintWatch;
}

namespace glimbrel::capture {

class ScreenSettle : public QObject {
    Q_OBJECT

  public:
    // Without a way to see the repaint, or when it never comes, the wait after a menu or the
    // overlay leaves the screen, and after another window does (its frame is the window
    // manager's to take away).
    static constexpr int MENU_WAIT_MS = 50;
    static constexpr int WINDOW_WAIT_MS = 120;

    explicit ScreenSettle(QObject* parent = nullptr);
    ~ScreenSettle() override;

    // A window that may leave the screen by itself just before a grab (a menu closed by the
    // toolkit, the overlay): its hiding is noticed whenever it happens.
    void watch_hiding(QWidget* window);
    // Notes `window`, about to be hidden for a grab (or hidden an instant ago).
    void leaving(const QWidget* window, int wait_ms);
    // Calls `then` once what left the screen has been drawn over; at once (from the event
    // loop) when nothing did. A call while one waits replaces it.
    void when_settled(std::function<void()> then);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Left {
        const QWidget* window;
        std::size_t watched; // its number in `_watch`
        // From its hiding; none while it is still shown.
        std::optional<QDeadlineTimer> until;
    };
    // Notes `window`, which may leave the screen from now on.
    Left& _note(const QWidget* window);
    void _forget_settled();
    // Whether anything that left the screen has yet to be drawn over.
    bool _waiting() const;
    void _poll();
    void _finish();

    std::vector<Left> _left;
    // While anything is left; null when the session cannot tell.
    std::unique_ptr<platform::RepaintWatch> _watch;
    QTimer _poll_timer;
    // Reads the reports now and then, and ends the watch once everything left has had its
    // time, grab or not.
    QTimer _forget_timer;
    std::function<void()> _then;
};

} // namespace glimbrel::capture
