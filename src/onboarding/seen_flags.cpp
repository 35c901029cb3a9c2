/*
 * Reads a flag from settings loaded without secrets, but stores one by loading the full record,
 * changing one key and saving the whole record back.
 */
#include "onboarding/seen_flags.h"

#include "core/settings.h"

namespace glimbrel::onboarding {

bool flag_set(const char* key, bool fallback) {
    const auto record = settings::load_settings_without_secrets();
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void set_flag(const char* key, bool value) {
    auto record = settings::load_settings();
    record[key] = value;
    settings::save_settings(record);
}

} // namespace glimbrel::onboarding
