/*
 * Probes descriptors 1 and 2 and puts the given file on whichever is closed.
 */
#include "platform/std_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace glimbrel::platform {

void redirect_missing_std_streams(const std::string& path) {
    for (const int target : {STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(target, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd < 0)
            continue;
        // open() may have returned the target itself; closing it then would undo the redirection.
        if (fd != target) {
            dup2(fd, target);
            close(fd);
        }
    }
}

} // namespace glimbrel::platform
