/*
 * Grabs the desktop in one piece from the monitor rectangles in device pixels, and falls back to
 * Qt's grab of the primary screen when that yields nothing.
 */
#include "capture/capture_screen.h"

#include "capture/desktop_layout.h"
#include "core/logging.h"
#include "platform/qt_glue.h"
#include "platform/screen_grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <stdexcept>

namespace glimbrel::capture {
namespace {

platform::PixelRect to_pixel_rect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QImage grab_primary_screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The null image is turned into an exception by capture_screen().
    if (!screen)
        return {};
    QImage image = screen->grabWindow(0).toImage();
    // The grab carries the screen's scale factor; at 1.0, sizes and coordinates count device
    // pixels.
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

QImage capture_screen() {
    const DesktopLayout layout = desktop_layout();
    std::vector<platform::PixelRect> monitors;
    for (const QRect& r : layout.monitors)
        monitors.push_back(to_pixel_rect(r));
    if (auto raw = platform::grab_desktop(to_pixel_rect(layout.bounds), monitors))
        return platform::to_qimage(std::move(*raw));

    // Without a native display the fallback is taken without a warning.
    if (platform::native_display())
        log::get("glimbrel")->warn("desktop grab failed; grabbing the primary screen alone");
    QImage image = grab_primary_screen();
    if (image.isNull())
        throw std::runtime_error("no screen could be grabbed");
    return image;
}

} // namespace glimbrel::capture
