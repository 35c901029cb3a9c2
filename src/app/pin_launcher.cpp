/*
 * Makes pin windows and hooks each one up to the editors before it is shown. Both ways in share
 * that hook-up step and differ in the capture id they pass and in how the window is placed: by its
 * top-left corner for a fresh capture, by its centre for an editor's picture.
 */
#include "app/pin_launcher.h"

#include "capture/desktop_layout.h"
#include "pin/pin_window.h"

namespace glimbrel::app {

PinLauncher::PinLauncher(EditorLauncher& editors, QObject* parent)
    : QObject(parent), _editors(editors) {}

pin::PinWindow* PinLauncher::_connected(pin::PinWindow* pin) {
    // With `this` as context the connection ends with the launcher, so a pin still open then no
    // longer calls through it.
    connect(pin, &pin::PinWindow::editor_asked, this,
            [this](const std::string& id) { _editors.open_capture(id); });
    connect(pin, &pin::PinWindow::saved, this,
            [this](const std::string& id, const QString& path) { _editors.note_saved(id, path); });
    return pin;
}

void PinLauncher::pin_capture(const QImage& image, const std::optional<QRect>& area,
                              const QString& window_title) {
    // With the desktop's corner at (-1920, 0), an area at (100, 50) is pinned at (-1820, 50).
    const QPoint desktop = capture::desktop_layout().bounds.topLeft();
    _connected(new pin::PinWindow(image, {}, window_title))
        ->show_at_device(desktop + (area ? area->topLeft() : QPoint()));
}

void PinLauncher::pin_from_editor(const QImage& finished, const QPoint& centre,
                                  const std::string& capture_id, const QString& window_title) {
    _connected(new pin::PinWindow(finished, capture_id, window_title))->show_centred(centre);
}

} // namespace glimbrel::app
