#include "platform/windows_details.h"

// Not Windows: there is nothing to tell.
namespace glimbrel::platform {

std::optional<WindowsVersion> windows_version() {
    return std::nullopt;
}

std::optional<std::string> local_machine_value(const std::string&, const std::string&) {
    return std::nullopt;
}

bool user_is_admin() {
    return false;
}

bool remote_session() {
    return false;
}

} // namespace glimbrel::platform
