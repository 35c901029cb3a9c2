#include "platform/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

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

std::optional<std::string> resolve_ipv4(const std::string& host) {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!started || host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        !found)
        return std::nullopt;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, freeaddrinfo);
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        return std::nullopt;
    return std::string(text);
}

} // namespace glimbrel::platform
