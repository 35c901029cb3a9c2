#include "platform/private_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimbrel::platform {
namespace {

std::filesystem::path temp_folder() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temp;
}

// Without a runtime folder, and when another user already holds our name in the shared
// temporary folder: a folder in this user's cache, which nobody else can plant.
std::filesystem::path cache_folder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::filesystem::path(cache) / "glimbrel" / "run";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] == '/' ? home : "/") / ".cache" / "glimbrel" /
           "run";
}

// Something that is not this user's folder stands at `path`.
bool taken_by_another(const std::filesystem::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (!S_ISDIR(info.st_mode) || info.st_uid != geteuid());
}

PrivateFolder private_folder_at(const std::filesystem::path& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {{}, "cannot make " + path.string() + ": " + std::strerror(errno)};
    struct stat info {};
    // lstat: a link planted in place of the folder is not followed.
    if (lstat(path.c_str(), &info) != 0)
        return {{}, "cannot read " + path.string() + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        return {{}, path.string() + " is not a folder that only this user can reach"};
    return {path, {}};
}

} // namespace

PrivateFolder private_socket_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return private_folder_at(std::filesystem::path(runtime) / "glimbrel");
    const std::filesystem::path shared = temp_folder() / ("glimbrel-" + std::to_string(geteuid()));
    if (!taken_by_another(shared))
        return private_folder_at(shared);
    const std::filesystem::path own = cache_folder();
    std::error_code ignored;
    std::filesystem::create_directories(own.parent_path(), ignored);
    return private_folder_at(own);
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
