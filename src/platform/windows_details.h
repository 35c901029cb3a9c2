// What Windows says about itself, for diagnostics. Nothing on other systems.
#pragma once

#include <optional>
#include <string>

namespace glimbrel::platform {

struct WindowsVersion {
    unsigned long major = 0;
    unsigned long minor = 0;
    unsigned long build = 0;
    std::string service_pack; // empty when none is installed
    int product_type = 0;     // 1 workstation, 2 domain controller, 3 server
};

// The version the kernel reports, which unlike the documented version calls is not
// capped at the version the program's manifest names.
std::optional<WindowsVersion> windows_version();

// A value under HKEY_LOCAL_MACHINE\`key` as text (numbers in decimal); nothing when the key
// or the value is absent or holds another type.
std::optional<std::string> local_machine_value(const std::string& key, const std::string& name);

// Whether the process runs with the administrator's rights; false when that cannot be told.
bool user_is_admin();

// Whether the session is shown through Remote Desktop.
bool remote_session();

} // namespace glimbrel::platform
