#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>

namespace glimbrel::platform {

void cut_connection(std::intptr_t socket) {
    shutdown(static_cast<int>(socket), SHUT_RDWR);
}

bool connection_is_quiet(std::intptr_t socket) {
    pollfd events{static_cast<int>(socket), POLLIN, 0};
    return poll(&events, 1, 0) == 0;
}

std::optional<std::string> resolve_ipv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, freeaddrinfo);
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        return std::nullopt;
    return std::string(text);
}

} // namespace glimbrel::platform
