#include "core/json_limits.h"

#include <charconv>
#include <cmath>

namespace glimbrel::core {

bool json_depth_within(std::string_view text, int max_depth) {
    JsonNesting nesting;
    for (const char c : text)
        if (nesting.step(c) && nesting.depth() > max_depth)
            return false;
    return true;
}

ParsedJson parse_json_bounded(std::string_view text, int max_depth) {
    ParsedJson parsed;
    // The parser itself does not recurse, but copying, dumping or destroying a deep value
    // does: refuse it before it exists.
    if (!json_depth_within(text, max_depth)) {
        parsed.problem = ParsedJson::Problem::too_deep;
        parsed.error = "JSON nested deeper than " + std::to_string(max_depth) + " levels";
        return parsed;
    }
    // The `false` turns parse exceptions off; bad text yields a discarded value, tested next.
    auto value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        parsed.problem = ParsedJson::Problem::not_json;
        parsed.error = "not valid JSON";
    } else {
        parsed.value = std::move(value);
    }
    return parsed;
}

// Each kind of number has its own route to int64. Fractions are cut before the range test, so for
// [0, 10] both 10.9 and -0.5 are accepted, as 10 and 0.
std::optional<std::int64_t> whole_number_in(const nlohmann::ordered_json& value,
                                            std::int64_t lowest, std::int64_t highest,
                                            bool accept_text) {
    std::optional<std::int64_t> number;
    // is_number_integer() is also true for unsigned values, which need their own branch because
    // they may exceed int64.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        number = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto unsigned_number = value.get<std::uint64_t>();
        if (unsigned_number <= static_cast<std::uint64_t>(highest))
            number = static_cast<std::int64_t>(unsigned_number);
    } else if (value.is_number_float()) {
        // Compared as doubles first: converting an out-of-range double is undefined.
        const double real = std::trunc(value.get<double>());
        // 9e18 stays clear of the int64 limits, which doubles cannot hold exactly.
        if (std::isfinite(real) && std::fabs(real) < 9e18 && real >= static_cast<double>(lowest) &&
            real <= static_cast<double>(highest))
            number = static_cast<std::int64_t>(real);
    } else if (accept_text && value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        std::int64_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text must be consumed: "12" and "-5" parse, while "12px", " 12" and an empty
        // text give nothing.
        if (error == std::errc() && end == text.data() + text.size())
            number = parsed;
    }
    // The range test for signed integers and text happens here.
    if (number && (*number < lowest || *number > highest))
        return std::nullopt;
    return number;
}

} // namespace glimbrel::core
