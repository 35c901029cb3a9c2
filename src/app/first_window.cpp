#include "app/first_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace glimbrel::app {

FirstWindowWatch::FirstWindowWatch() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // A tooltip, or the window X11's tray embeds the icon in, is no window the user opened.
        if (const auto* widget = qobject_cast<QWidget*>(watched);
            widget && widget->isWindow() && widget->windowType() != Qt::ToolTip &&
            !widget->inherits("QSystemTrayIconSys")) {
            _seen = true;
            QCoreApplication::instance()->removeEventFilter(this);
            emit first_window_shown();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace glimbrel::app
