#include "platform/sockets.h"

#include <winsock2.h>

// The network library has started Winsock (WSAStartup) before any of its sockets exist; the
// look-up starts it for itself, as it may run first.
namespace glimbrel::platform {

void cut_connection(std::intptr_t socket) {
    shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

bool connection_is_quiet(std::intptr_t socket) {
    WSAPOLLFD events{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&events, 1, 0) == 0;
}

bool sockets_started() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

} // namespace glimbrel::platform
