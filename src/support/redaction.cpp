#include "support/redaction.h"

#include "support/diagnostics.h"
#include "support/log_reading.h"

#include "core/ascii_text.h"
#include "net/url_text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>

namespace glimbrel::support {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, 4> SECRET_KEYS = {"password", "auth_header", "s3_key_secret",
                                                    "api_key"};
// Key names that hold a secret whatever the setting is called.
constexpr std::array<const char*, 3> SECRET_WORDS = {"password", "secret", "token"};
constexpr std::array<const char*, 6> KEY_HEADERS = {"Authorization", "authorization",
                                                    "X-Admin-Key",   "X-Upload-Key",
                                                    "x-upload-key",  "X-Dashboard-Key"};
// Shorter secrets would blank out ordinary words all over the report.
constexpr std::size_t MIN_SCRUBBED_SECRET = 4;
// Longest text scrubbed in one piece: room for the log tail even when decoding let it grow;
// the rest of a longer text is left out of the report rather than scanned.
constexpr std::size_t MAX_SCRUBBED_BYTES = 4 * LOG_TAIL_BYTES;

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

Json sanitize(const Json& value) {
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& item : value)
            out.push_back(sanitize(item));
        return out;
    }
    if (value.is_string())
        return net::mask_url_secrets(value.get_ref<const std::string&>());
    if (!value.is_object())
        return value;
    Json out = Json::object();
    for (const auto& [key, item] : value.items()) {
        if (is_secret_key(key)) {
            out[key] = redacted_unless_empty(item);
        } else if (key == "headers" && item.is_object()) {
            Json headers = Json::object();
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

void collect_secrets(const Json& value, std::vector<std::string>& found) {
    auto keep = [&found](const Json& secret) {
        if (secret.is_string() && !secret.get_ref<const std::string&>().empty())
            found.push_back(secret.get<std::string>());
    };
    if (value.is_string()) {
        for (std::string& part : net::url_secrets(value.get_ref<const std::string&>()))
            found.push_back(std::move(part));
        return;
    }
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

// The scanner below reads every character a fixed number of times, whatever the text:
// reports carry the log tail and every setting, and a hostile word may be megabytes long.

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ends_named_value(char c) {
    return is_blank(c) || c == '"' || c == '\'' || c == ',' || c == ';' || c == '&';
}

bool ends_bearer_value(char c) {
    return !std::isalnum(static_cast<unsigned char>(c)) &&
           std::string_view("._~+/=-").find(c) == std::string_view::npos;
}

// True when `name` ends in `word` and the word stands alone or after "_" or "-", as in
// "access_token" or "X-Upload-Key" (but not "monkey").
bool ends_in_word(std::string_view name, std::string_view word) {
    if (name.size() < word.size() ||
        !core::starts_with_nocase(name.substr(name.size() - word.size()), word))
        return false;
    const std::size_t at = name.size() - word.size();
    return at == 0 || name[at - 1] == '_' || name[at - 1] == '-';
}

constexpr std::array<std::string_view, 6> SECRET_NAME_ENDS = {
    "token", "key", "secret", "password", "passwd", "authorization"};
constexpr std::array<std::string_view, 2> SCHEME_WORDS = {"bearer", "basic"};

std::size_t skip_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return at;
}

std::size_t skip_quote(std::string_view text, std::size_t at) {
    return at < text.size() && (text[at] == '"' || text[at] == '\'') ? at + 1 : at;
}

std::size_t run_until(std::string_view text, std::size_t at, bool (*stop)(char)) {
    while (at < text.size() && !stop(text[at]))
        ++at;
    return at;
}

// Where a secret value after a name lies; empty when there is none.
struct Value {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// After a name ending in a secret word (at `at`): an optional quote, "=" or ":", an optional
// quote and scheme word ("Bearer "), then the value up to a blank, quote, ",", ";" or "&".
// After a bare "Bearer": blanks, then the token.
Value value_after(std::string_view text, std::string_view name, std::size_t at) {
    const auto secret_name = [name](std::string_view word) { return ends_in_word(name, word); };
    if (std::any_of(SECRET_NAME_ENDS.begin(), SECRET_NAME_ENDS.end(), secret_name)) {
        at = skip_blanks(text, skip_quote(text, at));
        if (at >= text.size() || (text[at] != '=' && text[at] != ':'))
            return {};
        at = skip_quote(text, skip_blanks(text, at + 1));
        for (const std::string_view word : SCHEME_WORDS) {
            const std::size_t token = skip_blanks(text, at + word.size());
            if (core::starts_with_nocase(text.substr(at), word) && token > at + word.size() &&
                token < text.size() && !ends_named_value(text[token]))
                return {token, run_until(text, token, ends_named_value)};
        }
        return {at, run_until(text, at, ends_named_value)};
    }
    // "Bearer" as a word of its own: "_" would join it to the word before.
    if (!ends_in_word(name, "bearer") || (name.size() > 6 && name[name.size() - 7] == '_'))
        return {};
    const std::size_t token = skip_blanks(text, at);
    if (token == at)
        return {};
    return {token, run_until(text, token, ends_bearer_value)};
}

// One secret and its prefix function, for replacing it in any text in one pass.
class SecretPattern {
  public:
    explicit SecretPattern(std::string secret)
        : _secret(std::move(secret)), _border(_secret.size(), 0) {
        for (std::size_t i = 1, k = 0; i < _secret.size(); ++i) {
            while (k > 0 && _secret[i] != _secret[k])
                k = _border[k - 1];
            if (_secret[i] == _secret[k])
                ++k;
            _border[i] = k;
        }
    }
    std::size_t size() const { return _secret.size(); }

    // `text` with every occurrence replaced by REDACTED. With `cut_end` (the text was cut
    // short), a start of the secret at its very end goes too.
    std::string replaced(std::string_view text, bool cut_end) const {
        std::string out;
        out.reserve(text.size());
        std::size_t copied = 0;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            while (matched > 0 && text[i] != _secret[matched])
                matched = _border[matched - 1];
            if (text[i] == _secret[matched])
                ++matched;
            if (matched == _secret.size()) {
                out.append(text.substr(copied, i + 1 - _secret.size() - copied));
                out += REDACTED;
                copied = i + 1;
                matched = 0;
            }
        }
        const std::size_t keep =
            cut_end ? text.size() - std::min(matched, text.size() - copied) : text.size();
        out.append(text.substr(copied, keep - copied));
        return out;
    }

  private:
    std::string _secret;
    std::vector<std::size_t> _border;
};

// The first `limit` bytes of `text` at most, ending on a character boundary.
std::string_view bounded(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void scrub_value(Json& value, const std::vector<SecretPattern>& patterns) {
    if (value.is_structured()) {
        for (Json& item : value)
            scrub_value(item, patterns);
        return;
    }
    if (!value.is_string())
        return;
    const std::string& original = value.get_ref<const std::string&>();
    const std::string_view kept = bounded(original, MAX_SCRUBBED_BYTES);
    const std::size_t left_out = original.size() - kept.size();
    std::string text(kept);
    for (const SecretPattern& pattern : patterns)
        text = pattern.replaced(text, left_out > 0);
    text = _mask_username(net::mask_url_secrets(redact_token_text(text)));
    if (left_out > 0)
        text += " [" + std::to_string(left_out) + " more bytes left out]";
    value = std::move(text);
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

std::string redact_token_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!is_name_char(text[at])) {
            ++at;
            continue;
        }
        const std::size_t name_begin = at;
        while (at < text.size() && is_name_char(text[at]))
            ++at;
        const Value value = value_after(text, text.substr(name_begin, at - name_begin), at);
        if (value.begin == value.end)
            continue;
        out.append(text.substr(copied, value.begin - copied));
        out += REDACTED;
        copied = at = value.end;
    }
    out.append(text.substr(copied));
    return out;
}

void scrub_strings(Json& value, const std::vector<std::string>& secrets) {
    std::vector<SecretPattern> patterns;
    for (const std::string& secret : secrets)
        if (secret.size() >= MIN_SCRUBBED_SECRET)
            patterns.emplace_back(secret);
    // Longer secrets first: one that holds another is replaced whole.
    std::stable_sort(
        patterns.begin(), patterns.end(),
        [](const SecretPattern& a, const SecretPattern& b) { return a.size() > b.size(); });
    scrub_value(value, patterns);
}

} // namespace glimbrel::support
