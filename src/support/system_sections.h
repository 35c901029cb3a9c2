// The sections of the diagnostics snapshot that describe the machine and the program's
// build: operating system, hardware, C++ runtime, Qt, libraries and environment.
#pragma once

#include "support/diagnostics.h"

#include <string>

namespace glimbrel::support {

struct OsIdentity {
    std::string name;    // "Linux", "Windows"
    std::string release; // the kernel or product release
    std::string version; // the distribution's or product's own description
};
OsIdentity os_identity();

// Name, release and version joined by hyphens, as one line for a message.
std::string platform_text();
// The compiler and standard library that built the program, e.g. "GCC 12.2.0, libstdc++ 12".
std::string runtime_text();

Payload system_section();
Payload os_section();
// Only Windows has anything to say here.
Payload windows_section();
// Keyed "cpp" in the snapshot.
Payload runtime_section();
Payload qt_section(const UiSnapshot& ui);
// Library name to version for the libraries the program links.
Payload installed_packages();
// The allow-listed variables that are set, values masked. No other variable is read.
Payload env_section();

} // namespace glimbrel::support
