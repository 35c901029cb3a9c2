// Where support reports go: only the configured service base, and only over TLS, except
// to the local machine (the stand-in of the tests).
#pragma once

#include "net/request.h"

#include <chrono>
#include <optional>
#include <string>

namespace glimbrel::support {

// True for an https base, or an http one whose host is the loopback address.
bool is_trusted_service_base(const std::string& base);

// A request to `path` on the service base, or nothing when that base is not trusted.
std::optional<net::Request> support_request(const std::string& method, const std::string& path,
                                            std::chrono::seconds timeout);

} // namespace glimbrel::support
