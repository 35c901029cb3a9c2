/*
 * Removes secrets in two ways: by key name in the settings tree, and by value or pattern in any
 * string of a report. sanitize_settings makes the redacted copy, while secret_values collects the
 * same secrets from the raw record, because the copy no longer holds them. scrub_strings then
 * replaces those values wherever they turn up, along with token-like text and the user name.
 */
#include "support/redaction.h"

#include "support/diagnostics.h"

#include <QString>

#include <array>
#include <regex>

namespace glimbrel::support {
namespace {

using Json = nlohmann::ordered_json;

// These names must match exactly, including case. "auth_header" and "api_key" need their place
// here, as they contain none of the words below.
constexpr std::array<const char*, 4> SECRET_KEYS = {"password", "auth_header", "s3_key_secret",
                                                    "api_key"};
// Key names that hold a secret whatever the setting is called.
constexpr std::array<const char*, 3> SECRET_WORDS = {"password", "secret", "token"};
constexpr std::array<const char*, 6> KEY_HEADERS = {"Authorization", "authorization",
                                                    "X-Admin-Key",   "X-Upload-Key",
                                                    "x-upload-key",  "X-Dashboard-Key"};
// Shorter secrets would blank out ordinary words all over the report.
constexpr std::size_t MIN_SCRUBBED_SECRET = 4;

bool is_secret_key(const std::string& key) {
    for (const char* name : SECRET_KEYS)
        if (key == name)
            return true;
    // The words are looked for anywhere in the lower-cased key, so "UploadToken" and "token_count"
    // both count as secret.
    const QString lower = QString::fromStdString(key).toLower();
    for (const char* word : SECRET_WORDS)
        if (lower.contains(word))
            return true;
    return false;
}

bool is_key_header(const std::string& name) {
    for (const char* header : KEY_HEADERS)
        if (QString::fromStdString(name).compare(header, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Null, "", an empty array or object, false and 0 all count as empty.
bool is_empty(const Json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()) ||
           (value.is_structured() && value.empty()) || (value.is_boolean() && !value.get<bool>()) ||
           (value.is_number() && value == 0);
}

// An unset secret shows as "" and a set one as the marker, so the report still tells whether it
// was configured.
Json redacted_unless_empty(const Json& value) {
    return is_empty(value) ? Json("") : Json(REDACTED);
}

// Works on a copy and leaves its input untouched. A value under a secret key is replaced whole,
// whatever its type, without descending into it. Thus {"api_key": "abcd", "port": 0} keeps port as
// 0 and gets the marker for api_key.
Json sanitize(const Json& value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value)
            out.push_back(sanitize(item));
        return out;
    }
    if (!value.is_object())
        return value;
    Json out = Json::object();
    for (const auto& [key, item] : value.items()) {
        if (is_secret_key(key)) {
            out[key] = redacted_unless_empty(item);
        } else if (key == "headers" && item.is_object()) {
            Json headers = Json::object();
            // Key headers get the marker even when empty. Other headers are hidden as well unless
            // empty, since a custom header may carry a credential under any name.
            for (const auto& [name, header_value] : item.items())
                headers[name] =
                    is_key_header(name) ? Json(REDACTED) : redacted_unless_empty(header_value);
            out[key] = headers;
        } else {
            out[key] = sanitize(item);
        }
    }
    return out;
}

// Walks the tree by the same key rules as sanitize, so a change to one belongs in the other.
// Non-empty strings under secret keys and in "headers" objects are appended to `found`, duplicates
// included.
void collect_secrets(const Json& value, std::vector<std::string>& found) {
    auto keep = [&found](const Json& secret) {
        if (secret.is_string() && !secret.get_ref<const std::string&>().empty())
            found.push_back(secret.get<std::string>());
    };
    if (value.is_array()) {
        for (const Json& item : value)
            collect_secrets(item, found);
        return;
    }
    if (!value.is_object())
        return;
    for (const auto& [key, item] : value.items()) {
        if (is_secret_key(key))
            keep(item);
        else if (key == "headers" && item.is_object())
            for (const auto& header : item)
                keep(header);
        else
            collect_secrets(item, found);
    }
}

// The search resumes after the inserted marker, so a secret that occurs in the marker itself
// cannot cause an endless loop. `secret` must not be empty, because an empty string matches at
// every position; the length check in scrub_strings rules that out.
void replace_all(std::string& text, const std::string& secret) {
    for (auto at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + std::char_traits<char>::length(REDACTED)))
        text.replace(at, secret.size(), REDACTED);
}

} // namespace

Json sanitize_settings(const Json& record) {
    try {
        return sanitize(record);
    } catch (const std::exception&) {
        // On failure the settings are left out entirely, so the raw record never stands in for the
        // sanitised one.
        return Json::object();
    }
}

std::vector<std::string> secret_values(const Json& record) {
    std::vector<std::string> found;
    collect_secrets(record, found);
    return found;
}

// "api_key=abc123&x=1" keeps "api_key=" and "&x=1", and only abc123 becomes the marker. In
// "Authorization: Bearer abc" the scheme word belongs to the kept part, so the value after it is
// replaced and not the word "Bearer".
std::string redact_token_text(std::string_view text) {
    // A name ending in token, key, secret, password or authorization, then "=" or ":",
    // an optional scheme word and quote, then the value; or a bare "Bearer <value>".
    static const std::regex NAMED(
        R"(\b((?:[A-Za-z0-9]+[_-])*(?:token|key|secret|password|passwd|authorization)["']?\s*[=:]\s*["']?(?:bearer\s+|basic\s+)?)[^\s"',;&]+)",
        std::regex::icase);
    static const std::regex BEARER(R"(\b(bearer\s+)[A-Za-z0-9._~+/=-]+)", std::regex::icase);
    const std::string named =
        std::regex_replace(std::string(text), NAMED, std::string("$1") + REDACTED);
    // The second pass catches a bearer value that stands without a name in front of it.
    return std::regex_replace(named, BEARER, std::string("$1") + REDACTED);
}

// Changes the tree in place and reaches strings at any depth; object keys are not altered.
void scrub_strings(Json& value, const std::vector<std::string>& secrets) {
    if (value.is_structured()) {
        for (Json& item : value)
            scrub_strings(item, secrets);
        return;
    }
    if (!value.is_string())
        return;
    // Patterns go first, then the known values, which also catch a secret quoted in a message with
    // no telling name beside it.
    std::string text = redact_token_text(value.get_ref<const std::string&>());
    for (const std::string& secret : secrets)
        if (secret.size() >= MIN_SCRUBBED_SECRET)
            replace_all(text, secret);
    value = _mask_username(text);
}

} // namespace glimbrel::support
