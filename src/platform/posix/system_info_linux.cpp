/*
 * Asks the kernel for the memory size and scans /proc/cpuinfo for a processor name, taking the
 * first matching line.
 */
#include "platform/system_info.h"

#include <sys/sysinfo.h>

#include <fstream>

namespace glimbrel::platform {

std::uint64_t total_ram_mb() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes: 4194304 units of 4096 bytes give 16384.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024);
}

std::string processor_name() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) != 0)
            continue;
        const auto colon = line.find(':');
        const auto begin =
            colon == std::string::npos ? colon : line.find_first_not_of(' ', colon + 1);
        return begin == std::string::npos ? std::string() : line.substr(begin);
    }
    return {};
}

} // namespace glimbrel::platform
