// Reading numbers out of a settings record or server entry that may have been edited by
// hand: a value of the wrong kind gives the fallback, an out-of-range one is clamped.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace glimbrel::settings_ui {

// A whole number given as a number or as digits, clamped to [low, high]; `fallback` when
// the key is absent or holds anything else.
int clamped_number(const nlohmann::ordered_json& map, const std::string& key, int fallback, int low,
                   int high);

} // namespace glimbrel::settings_ui
