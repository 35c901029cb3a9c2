// JSON helpers for requests and answers of web services.
#pragma once

#include "core/json_limits.h"
#include "net/request.h"
#include "net/result.h"

#include <nlohmann/json.hpp>

namespace glimbrel::net {

// Sets the body to `value` as JSON text and adds "Content-Type: application/json".
void set_json_body(Request& request, const nlohmann::ordered_json& value);

// The answer's body parsed as JSON, nesting bounded; no value when it is not JSON or nests
// too deep (the content type is not checked; see `is_json_answer`).
core::ParsedJson parse_json(const Result& result);

// True when the answer's content type begins with "application/json".
bool is_json_answer(const Result& result);

} // namespace glimbrel::net
