// A frameless top-level window with see-through parts: rounded corners, a painted shadow.
// Where a compositing manager blends them with the desktop (and off X11) the window is
// translucent. On X11 without one those pixels would show black, so the window is drawn
// opaque instead and cut to its outline by a shape mask, without a shadow.
#pragma once

#include <QPainterPath>
#include <QWidget>

namespace glimbrel::widgets {

// Whether the transparent pixels of a top-level window reach the screen as transparency.
bool translucent_windows_blend();

class SeeThroughWindow {
  public:
    // Decides once for `window`, which must not be shown yet.
    explicit SeeThroughWindow(QWidget* window);

    // True when the window is translucent and may paint a shadow around its outline.
    bool translucent() const { return _translucent; }

    // The visible outline in window coordinates; without translucency it becomes the
    // window's shape mask. Call again when the outline changes.
    void set_outline(const QPainterPath& outline);

  private:
    QWidget* _window;
    bool _translucent;
};

} // namespace glimbrel::widgets
