// Keeping secrets out of a report: the settings sanitiser, and a last pass over the whole
// payload that removes any known secret value and masks the user name wherever it is left.
#pragma once

#include "net/url_text.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace glimbrel::support {

inline constexpr const char* REDACTED = net::REDACTED_MARK;

// A copy of a settings record in which every secret setting (password, auth_header,
// s3_key_secret, api_key, and any key naming a password, secret or token) holds
// REDACTED when set and "" when empty, and every header value is redacted the same way;
// the headers that always carry keys (Authorization, X-Upload-Key, X-Dashboard-Key, ...)
// read REDACTED even when empty. An empty object if the copy fails.
nlohmann::ordered_json sanitize_settings(const nlohmann::ordered_json& record);

// The non-empty values of the fields sanitize_settings redacts, and the secret parts of
// every URL the record holds (user name and password, query values).
std::vector<std::string> secret_values(const nlohmann::ordered_json& record);

// Token-like text in a log line ("Bearer ...", "token=...", "Authorization: ...")
// replaced by REDACTED.
std::string redact_token_text(std::string_view text);

// Every string value in `value` with each of `secrets` replaced by REDACTED, token-like
// text and the secret parts of URLs redacted and the user name masked. A string longer than
// the log tail keeps its first part only, with a note of how much was left out.
void scrub_strings(nlohmann::ordered_json& value, const std::vector<std::string>& secrets);

} // namespace glimbrel::support
