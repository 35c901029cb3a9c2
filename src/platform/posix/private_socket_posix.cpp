/*
 * Finds or makes a per-user folder for a local socket, and checks that the process at the other
 * end of a connection runs under the same user. Both checks compare against the effective user id.
 */
#include "platform/private_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimbrel::platform {
namespace {

std::filesystem::path folder_path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path counts; a relative one would depend on the working directory.
    if (runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "glimbrel";
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    return temp / ("glimbrel-" + std::to_string(geteuid()));
}

} // namespace

PrivateFolder private_socket_folder() {
    const std::filesystem::path path = folder_path();
    // An existing folder is accepted for now; the checks below decide whether it can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {{}, "cannot make " + path.string() + ": " + std::strerror(errno)};
    struct stat info {};
    // lstat: a link planted in place of the folder is not followed.
    if (lstat(path.c_str(), &info) != 0)
        return {{}, "cannot read " + path.string() + ": " + std::strerror(errno)};
    // The mask covers all group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        return {{}, path.string() + " is not a folder that only this user can reach"};
    return {path, {}};
}

// The kernel supplies these credentials, not the peer; if they cannot be read, the answer is no.
bool peer_is_this_user(std::intptr_t descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == geteuid();
}

} // namespace glimbrel::platform
