#include "platform/running_mark.h"

namespace glimbrel::platform {

// Packages of this system replace a running program's files without waiting for it.
void mark_program_running() {}

} // namespace glimbrel::platform
