/*
 * Connects JSON values to request and result bodies.
 */
#include "net/json_body.h"

namespace glimbrel::net {

void set_json_body(Request& request, const nlohmann::ordered_json& value) {
    request.body = value.dump();
    request.headers.emplace_back("Content-Type", "application/json");
}

core::ParsedJson parse_json(const Result& result) {
    return core::parse_json_bounded(result.body);
}

bool is_json_answer(const Result& result) {
    // Only the start is compared, so "application/json; charset=utf-8" passes too.
    return result.content_type().rfind("application/json", 0) == 0;
}

} // namespace glimbrel::net
