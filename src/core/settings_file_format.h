// The byte format of settings.json: indent of two spaces, ": " after keys, pure ASCII
// (everything from U+007F up written as \uXXXX, surrogate pairs beyond the BMP), CR LF line
// ends and no line end after the closing brace. Empty maps and lists are written "{}" and
// "[]" on the line of their key. Keys keep the order of the record.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace glimbrel::settings {

// Throws std::runtime_error when a text of the record is not valid UTF-8.
std::string format_settings_file(const nlohmann::ordered_json& record);

// The file's top-level map, or nothing when the bytes are not UTF-8 JSON holding a map or
// nest deeper than core::JSON_MAX_DEPTH.
std::optional<nlohmann::ordered_json> parse_settings_file(std::string_view bytes);

} // namespace glimbrel::settings
