// The name of the calling thread as debuggers, crash reports and the task list show it.
#pragma once

#include <string>

namespace glimbrel::platform {

// Systems that keep fewer characters cut the name short.
void name_current_thread(const std::string& name);

} // namespace glimbrel::platform
