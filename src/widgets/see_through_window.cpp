/*
 * Settles at construction whether the window is translucent; later outlines follow that stored
 * answer, even if compositing starts or stops meanwhile.
 */
#include "widgets/see_through_window.h"

#include "platform/compositor.h"
#include "platform/qt_glue.h"

#include <QGuiApplication>
#include <QRegion>

namespace glimbrel::widgets {

bool translucent_windows_blend() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return platform::compositing_active(platform::native_display());
}

SeeThroughWindow::SeeThroughWindow(QWidget* window)
    : _window(window), _translucent(translucent_windows_blend()) {
    _window->setAttribute(Qt::WA_TranslucentBackground, _translucent);
}

void SeeThroughWindow::set_outline(const QPainterPath& outline) {
    if (_translucent)
        return;
    // A mask has whole pixels only, so curves are flattened and points rounded to integers.
    _window->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace glimbrel::widgets
