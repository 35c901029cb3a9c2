// Protects a small secret for the current user on this machine, for files that hold a
// secret when the credential store cannot (the Data Protection API on Windows).
#pragma once

#include <optional>
#include <string>

namespace glimbrel::platform {

// The protected form of `secret` (binary), or nothing when protection is not possible.
std::optional<std::string> protect_for_user(const std::string& secret);

// The secret back, or nothing when `data` is not something `protect_for_user` made here
// for this user (another machine or user, altered or truncated bytes).
std::optional<std::string> unprotect_for_user(const std::string& data);

} // namespace glimbrel::platform
