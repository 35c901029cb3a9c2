/*
 * Builds requests to the service by joining the base URL and the path as they stand, and adds the
 * sign-in header on demand.
 */
#include "account/service_call.h"

#include "core/build_info.h"

namespace glimbrel::account {

net::Request service_request(const std::string& method, const std::string& path,
                             std::chrono::seconds timeout) {
    net::Request request(method, api_base() + path);
    request.set_timeout(timeout);
    return request;
}

void add_bearer(net::Request& request, const std::string& token) {
    // Appends without looking for an earlier header, so call it once per request.
    request.headers.emplace_back("Authorization", "Bearer " + token);
}

} // namespace glimbrel::account
