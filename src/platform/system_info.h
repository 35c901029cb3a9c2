// Facts about the machine for diagnostics, read fresh on every call.
#pragma once

#include <cstdint>
#include <string>

namespace glimbrel::platform {

// Total physical memory in whole MiB; 0 when the system does not tell.
std::uint64_t total_ram_mb();

// The processor's model name as the system describes it; empty when it does not tell.
std::string processor_name();

} // namespace glimbrel::platform
