// A pin's picture as a capture of its own in recent captures, for a pin that no editor's
// capture stands behind (one taken with the overlay's P or `glimbrel capture pin`). Held
// while the pin is open, like an editor's, so that it is never dropped under it.
#pragma once

#include "recent/capture_record.h"

#include <QImage>
#include <QString>

namespace glimbrel::pin {

class PinnedCapture {
  public:
    // Keeps `picture` (of the window `window_title`, when it is one) at once.
    PinnedCapture(const QImage& picture, const QString& window_title);

    const std::string& id() const { return _record.id; }
    void saved(const QString& path);
    // The pin closes, or hands its capture to an editor: the capture is closed from here.
    void close();
    bool closed() const { return _record.closed != 0; }

  private:
    recent::Capture _record;
};

} // namespace glimbrel::pin
