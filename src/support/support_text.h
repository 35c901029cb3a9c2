// Text helpers the support reports share: length limits in characters, repaired UTF-8 and
// the timestamps the service expects.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace glimbrel::support {

// At most `limit` characters (code points, not bytes) of the UTF-8 `text`.
std::string cut_chars(std::string_view text, std::size_t limit);

// `bytes` as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

enum class TimeForm {
    local_with_offset, // 2026-01-31T13:00:00.123456+01:00
    local,             // 2026-01-31T13:00:00.123456
    utc,               // 2026-01-31T12:00:00.123456+00:00
};

// ISO 8601 with microseconds.
std::string iso_timestamp(std::chrono::system_clock::time_point when, TimeForm form);

// The text under `key` of a JSON object; empty when absent or not text.
std::string text_value(const nlohmann::ordered_json& object, const char* key);

} // namespace glimbrel::support
