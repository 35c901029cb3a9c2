#include "platform/login_start.h"

// The desktop's autostart folder is the list here, and the program writes its entry itself.
namespace glimbrel::platform {

bool login_start_list_available() {
    return false;
}

std::optional<std::string> add_login_start(const std::string&, const std::string&) {
    return "this system keeps no list of programs to start at sign-in";
}

std::optional<std::string> remove_login_start(const std::string&) {
    return "this system keeps no list of programs to start at sign-in";
}

} // namespace glimbrel::platform
