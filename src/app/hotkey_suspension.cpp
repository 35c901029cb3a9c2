#include "app/hotkey_suspension.h"

#include "app/glimbrel.h"
#include "app/logging.h"

namespace glimbrel::app {
namespace {

template <typename Call> void ask_controller(const char* what, Call call) {
    try {
        if (Glimbrel* controller = Glimbrel::instance())
            call(*controller);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("{} failed: {}", what, log::describe(e));
    }
}

} // namespace

void suspend_global_hotkeys() {
    ask_controller("suspending the hotkeys", [](Glimbrel& c) { c._unregister_hotkeys(); });
}

void resume_global_hotkeys() {
    ask_controller("restoring the hotkeys", [](Glimbrel& c) { c._register_hotkeys(); });
}

} // namespace glimbrel::app
