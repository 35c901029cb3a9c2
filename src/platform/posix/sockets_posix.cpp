#include "platform/sockets.h"

#include <poll.h>
#include <sys/socket.h>

namespace glimbrel::platform {

void cut_connection(std::intptr_t socket) {
    shutdown(static_cast<int>(socket), SHUT_RDWR);
}

bool connection_is_quiet(std::intptr_t socket) {
    pollfd events{static_cast<int>(socket), POLLIN, 0};
    return poll(&events, 1, 0) == 0;
}

bool sockets_started() {
    return true;
}

} // namespace glimbrel::platform
