// Name resolution on its own, for reachability reports.
#pragma once

#include <optional>
#include <string>

namespace glimbrel::net {

// The first IPv4 address of `host` in dotted text, or nothing when it does not resolve.
std::optional<std::string> resolve_ipv4(const std::string& host);

} // namespace glimbrel::net
