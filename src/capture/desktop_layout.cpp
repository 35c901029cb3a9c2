/*
 * Converts Qt's screen geometries to device pixels and unites them.
 */
#include "capture/desktop_layout.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimbrel::capture {

QRect native_geometry(const QScreen& screen) {
    const QRect g = screen.geometry();
    // At factor 1.5, 1280×720 at (1920, 0) becomes 1920×1080 at the same origin.
    return {g.topLeft(), g.size() * screen.devicePixelRatio()};
}

DesktopLayout desktop_layout() {
    DesktopLayout layout;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = native_geometry(*screen);
        layout.monitors << r;
        layout.bounds = layout.bounds.united(r);
    }
    return layout;
}

} // namespace glimbrel::capture
