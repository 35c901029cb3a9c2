// The access token: the only sign-in state. Kept in the credential store; in the file
// token.dat of the per-user folder (protected for this user) only when the store is
// unavailable or refuses; or, when the user did not ask to stay signed in, in memory only.
#pragma once

#include <optional>
#include <string>

namespace glimbrel::account {

inline constexpr const char* TOKEN_CREDENTIAL = "access_token";
inline constexpr const char* TOKEN_FILE = "token.dat";

// True when the token was stored, false when both stores failed.
bool save_token(const std::string& token);
// The token, or nothing (every failure counts as finding nothing).
std::optional<std::string> load_token();
// Keeps the token in memory for this run only: nothing is written, and a token in the
// stores is removed, so the next start is signed out. Wins over the stores until the next
// save_token or clear_token.
void keep_token_for_this_run(const std::string& token);
// Removes it from memory and both stores; failures are ignored.
void clear_token();

} // namespace glimbrel::account
