// JSON helpers for requests and answers of web services.
#pragma once

#include "net/request.h"
#include "net/result.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace glimbrel::net {

// Sets the body to `value` as JSON text and adds "Content-Type: application/json".
void set_json_body(Request& request, const nlohmann::ordered_json& value);

// The answer's body parsed as JSON, or nothing when it is not JSON (the content type is
// not checked; see `is_json_answer`).
std::optional<nlohmann::ordered_json> parse_json(const Result& result);

// True when the answer's content type begins with "application/json".
bool is_json_answer(const Result& result);

} // namespace glimbrel::net
