// Where the program's local sockets live, and who is at the other end of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace glimbrel::platform {

struct PrivateFolder {
    std::filesystem::path path; // empty when `error` says why there is none
    std::string error;
};

// $XDG_RUNTIME_DIR/glimbrel, or a folder of this user in the temp folder when the session
// has no runtime folder ($XDG_CACHE_HOME/glimbrel/run when something of another user already
// has that name there); made when missing. Refused unless it is a real folder of this user
// that nobody else can enter.
PrivateFolder private_socket_folder();

// Whether the process at the other end of the connected local socket `descriptor` runs as
// this user.
bool peer_is_this_user(std::intptr_t descriptor);

} // namespace glimbrel::platform
