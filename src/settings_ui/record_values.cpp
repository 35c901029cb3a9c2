/*
 * Turns a loosely typed JSON member into an int within limits, taking a separate path for
 * integers, floats and digit strings.
 */
#include "settings_ui/record_values.h"

#include <algorithm>
#include <charconv>

namespace glimbrel::settings_ui {

int clamped_number(const nlohmann::ordered_json& map, const std::string& key, int fallback, int low,
                   int high) {
    if (!map.is_object())
        return fallback;
    const auto it = map.find(key);
    if (it == map.end())
        return fallback;
    // Wide enough to hold a value beyond int until the final clamp; 5000000000 with a high of 100
    // gives 100.
    long long number = fallback;
    if (it->is_number_integer()) {
        number = it->get<long long>();
    } else if (it->is_number_float()) {
        // Clamped while still a double, because casting a value outside int's range is undefined.
        // The cast then drops the fraction: 7.9 becomes 7.
        return static_cast<int>(std::clamp(it->get<double>(), double(low), double(high)));
    } else if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text has to be digits, with an optional minus: "85" is read, while "85%", "
        // 85" and "" give the fallback. So do digits too long for a long long, which are not
        // clamped.
        if (error != std::errc() || end != text.data() + text.size())
            return fallback;
    } else {
        return fallback;
    }
    return static_cast<int>(std::clamp<long long>(number, low, high));
}

} // namespace glimbrel::settings_ui
