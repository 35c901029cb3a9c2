// Recording a combination needs the global hotkeys out of the way: the running controller
// drops them and registers them again. Without a controller both do nothing; failures are
// ignored.
#pragma once

namespace glimbrel::hotkeys {

void suspend_global_hotkeys();
void resume_global_hotkeys();

} // namespace glimbrel::hotkeys
