/*
 * Reads the installed physical memory through GlobalMemoryStatusEx and the processor's name from
 * the registry through local_machine_value, giving zero or an empty string when the lookup fails.
 */
#include "platform/system_info.h"
#include "platform/windows_details.h"

#include <windows.h>

namespace glimbrel::platform {

std::uint64_t total_ram_mb() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    // Bytes to whole mebibytes, rounded down.
    return status.ullTotalPhys / (1024 * 1024);
}

std::string processor_name() {
    return local_machine_value(R"(HARDWARE\DESCRIPTION\System\CentralProcessor\0)",
                               "ProcessorNameString")
        .value_or("");
}

} // namespace glimbrel::platform
