/*
 * Reaches the controller through an application property and a method name, so this code does not
 * depend on its class.
 */
#include "app/hotkey_suspension.h"

#include "app/logging.h"

#include <QCoreApplication>
#include <QVariant>

namespace glimbrel::app {
namespace {

void ask_controller(const char* method) {
    try {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        // The name is looked up at run time, so renaming the controller's method would still
        // compile. The direct call finishes before this returns.
        if (auto* controller = app->property("_glimbrel_controller").value<QObject*>())
            QMetaObject::invokeMethod(controller, method, Qt::DirectConnection);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("{} failed: {}", method, log::describe(e));
    }
}

} // namespace

void suspend_global_hotkeys() {
    ask_controller("_unregister_hotkeys");
}

void resume_global_hotkeys() {
    ask_controller("_register_hotkeys");
}

} // namespace glimbrel::app
