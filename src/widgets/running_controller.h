// The running controller, kept on the application object by the start function. Windows
// below it in the module order reach it only here, through the methods it marks invokable,
// and never include its header.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

namespace glimbrel::widgets {

inline constexpr const char* CONTROLLER_PROPERTY = "_glimbrel_controller";

inline QObject* running_controller() {
    return qApp ? qApp->property(CONTROLLER_PROPERTY).value<QObject*>() : nullptr;
}

// Calls the controller's invokable `method` on the GUI thread; false when there is no
// controller or it has no such method.
template <typename... Args> bool ask_controller(const char* method, Args&&... args) {
    QObject* controller = running_controller();
    return controller && QMetaObject::invokeMethod(controller, method, Qt::DirectConnection,
                                                   std::forward<Args>(args)...);
}

} // namespace glimbrel::widgets
