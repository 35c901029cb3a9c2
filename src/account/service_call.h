// What every call to the maker's web service shares: the address and the sign-in header.
#pragma once

#include "net/request.h"

#include <chrono>
#include <string>

namespace glimbrel::account {

// A request to `path` on the service base URL, with both time-outs set to `timeout`.
net::Request service_request(const std::string& method, const std::string& path,
                             std::chrono::seconds timeout);

// Adds "Authorization: Bearer <token>".
void add_bearer(net::Request& request, const std::string& token);

} // namespace glimbrel::account
