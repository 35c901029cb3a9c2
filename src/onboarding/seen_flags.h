// The settings flags that record what the user has been through (splash_completed,
// tutorial_completed) or chose on the way (telemetry_enabled).
#pragma once

namespace glimbrel::onboarding {

// True only when the settings hold `key` as true; with `fallback` true, also when they do not
// hold it as a truth value at all.
bool flag_set(const char* key, bool fallback = false);

// Stores `key` as `value` in a fresh settings record; throws as the settings store does.
void set_flag(const char* key, bool value = true);

} // namespace glimbrel::onboarding
