// The settings flags that record what the user has been through (splash_completed,
// tutorial_completed).
#pragma once

namespace glimbrel::onboarding {

// True only when the settings hold `key` as true.
bool flag_set(const char* key);

// Stores `key` as true in a fresh settings record; throws as the settings store does.
void set_flag(const char* key);

} // namespace glimbrel::onboarding
