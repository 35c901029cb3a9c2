/*
 * Sends the running controller a method name to drop or restore its hotkeys. Both calls share one
 * helper, which turns a standard exception into a logged warning so that it does not reach the
 * caller.
 */
#include "hotkeys/hotkey_suspension.h"

#include "core/logging.h"
#include "widgets/running_controller.h"

namespace glimbrel::hotkeys {
namespace {

void ask(const char* what, const char* method) {
    try {
        widgets::ask_controller(method);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("{} failed: {}", what, log::describe(e));
    }
}

} // namespace

void suspend_global_hotkeys() {
    ask("suspending the hotkeys", "_unregister_hotkeys");
}

void resume_global_hotkeys() {
    ask("restoring the hotkeys", "_register_hotkeys");
}

} // namespace glimbrel::hotkeys
