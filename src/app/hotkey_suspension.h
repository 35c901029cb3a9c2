// Recording a combination needs the global hotkeys out of the way: the controller
// (the application's `_glimbrel_controller`) drops them and registers them again.
// Without a controller both do nothing; failures are ignored.
#pragma once

namespace glimbrel::app {

void suspend_global_hotkeys();
void resume_global_hotkeys();

} // namespace glimbrel::app
