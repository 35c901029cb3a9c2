// The few socket calls made beside the network library: on its connections, and a look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace glimbrel::platform {

// Ends both directions of a connected socket at once, so that closing it waits for nobody.
void cut_connection(std::intptr_t socket);

// True while nothing can be read from the socket and the peer has not closed it.
bool connection_is_quiet(std::intptr_t socket);

// The first IPv4 address of `host` in dotted form, or nothing when it does not resolve.
std::optional<std::string> resolve_ipv4(const std::string& host);

// Whether the system's socket calls may be used; on Windows the first call starts them,
// as a look-up may come before the network library has.
bool sockets_started();

} // namespace glimbrel::platform
