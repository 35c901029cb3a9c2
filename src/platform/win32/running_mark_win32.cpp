#include "platform/running_mark.h"

#include <windows.h>

namespace glimbrel::platform {

// The name packaging/windows/glimbrel.iss checks with CheckForMutexes. The handle stays
// open: the system closes it when the process ends, however it ends.
void mark_program_running() {
    static const HANDLE mark = CreateMutexW(nullptr, FALSE, L"GlimbrelRunning");
    (void)mark;
}

} // namespace glimbrel::platform
