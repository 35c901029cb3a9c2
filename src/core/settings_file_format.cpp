#include "core/settings_file_format.h"

#include "core/json_limits.h"

#include <stdexcept>

namespace glimbrel::settings {

std::string format_settings_file(const nlohmann::ordered_json& record) {
    std::string text;
    try {
        text = record.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const nlohmann::ordered_json::type_error& e) {
        throw std::runtime_error(std::string("settings hold text that is not UTF-8: ") + e.what());
    }
    // Texts never hold a raw line feed (it is escaped), so every one is a line end.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::optional<nlohmann::ordered_json> parse_settings_file(std::string_view bytes) {
    auto parsed = core::parse_json_bounded(bytes);
    if (!parsed.value || !parsed.value->is_object())
        return std::nullopt;
    return std::move(parsed.value);
}

} // namespace glimbrel::settings
