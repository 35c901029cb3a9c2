/*
 * Screens links, strips or masks the private parts of URLs, and makes outside text fit to show.
 * One strict UTF-8 decoder drives the functions that judge or rewrite characters, and one scanner
 * drives those that look for URLs inside running text. The scanner hands over URLs and the
 * stretches between them in their original order, so its callers differ only in what they do with
 * each piece. Nothing is kept between calls, and results are fresh strings that do not point into
 * the input.
 */
#include "net/url_text.h"

#include "core/ascii_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace glimbrel::net {
namespace {

// Lies above 0x10FFFF, the highest value `decode` accepts, so it can never be mistaken for a
// decoded character.
constexpr char32_t INVALID = 0xFFFFFFFF;

// The code point at `text[at]` and its length in bytes; INVALID (length 1) for bytes that
// are not well-formed UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest code point that needs this many bytes. The bytes C0 AF would give 0x2F, which
    // is below 0x80, so they are refused as an overlong form.
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up end here.
        return {INVALID, 1};
    }
    // A sequence cut off by the end of the text. Length 1 lets the caller step over the lead byte
    // and try again at the next.
    if (at + length > text.size())
        return {INVALID, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {INVALID, 1};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {INVALID, 1};
    return {code, length};
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Marks that reorder or hide text around them, and the line and paragraph separators.
bool is_formatting(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// Tab and line breaks are not listed because `is_control` covers them; callers that care about
// blanks test both.
bool is_space(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

constexpr std::array<std::string_view, 6> SCHEMES = {"https://", "http://", "ftps://",
                                                     "ftp://",   "sftp://", "s3://"};

// The length includes "://", and 0 means that no scheme starts here. No entry is a prefix of
// another, so their order does not matter.
std::size_t scheme_length(std::string_view text) {
    for (const auto scheme : SCHEMES)
        if (core::starts_with_nocase(text, scheme))
            return scheme.size();
    return 0;
}

// Where a URL inside running text ends.
bool ends_url(char c) {
    // The cast is needed because `isspace` is undefined for negative values, which bytes above
    // 0x7F can be as plain `char`.
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' ||
           c == '>' || c == '`' || static_cast<unsigned char>(c) < 0x20;
}

// The inverse of `decode`. It does not check its input, so pass only code points that `decode`
// accepted.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Gives the reason for refusing a link, or nothing when it is acceptable.
std::optional<std::string> link_problem(std::string_view url) {
    if (url.size() > MAX_LINK_LENGTH)
        return "longer than " + std::to_string(MAX_LINK_LENGTH) + " characters";
    for (std::size_t at = 0; at < url.size();) {
        const auto [code, length] = decode(url, at);
        if (code == INVALID)
            return std::string("not valid UTF-8");
        if (is_control(code) || is_formatting(code))
            return std::string("holds control or formatting characters");
        if (is_space(code))
            return std::string("holds spaces");
        at += length;
    }
    if (!core::starts_with_nocase(url, "http://") && !core::starts_with_nocase(url, "https://"))
        return std::string("not an http or https address");
    // The scheme test above guarantees that "//" is found; without it, `npos + 2` would wrap round
    // to 1.
    const std::string_view rest = url.substr(url.find("//") + 2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // "https://bank.test@evil.test/" reads as the first host but leads to the second.
    if (authority.find('@') != std::string_view::npos)
        return std::string("holds a user name");
    if (authority.empty() || authority.front() == ':')
        return std::string("names no host");
    return std::nullopt;
}

std::string redact_url(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos ||
        url.substr(0, scheme).find_first_of("/?#@") != std::string_view::npos)
        return std::string(url.substr(0, url.find_first_of("?#")));
    const std::size_t start = scheme + 3;
    // `std::min` turns `npos` into the end of the URL when nothing follows the host.
    const std::size_t authority_end = std::min(url.find_first_of("/?#", start), url.size());
    std::string_view authority = url.substr(start, authority_end - start);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view path = url.substr(authority_end);
    path = path.substr(0, path.find_first_of("?#"));
    std::string out(url.substr(0, start));
    out += authority;
    out += path;
    return out;
}

namespace {

// Calls `on_url` with every URL in `text` and `on_other` with each stretch between them.
template <typename OnUrl, typename OnOther>
void for_each_url(std::string_view text, OnUrl on_url, OnOther on_other) {
    // Start of the stretch not yet handed to `on_other`.
    std::size_t other = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t scheme =
            (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1])))
                ? scheme_length(text.substr(at))
                : 0;
        if (scheme == 0) {
            ++at;
            continue;
        }
        // The stretch may be empty, as when the text begins with a URL.
        on_other(text.substr(other, at - other));
        std::size_t end = at + scheme;
        while (end < text.size() && !ends_url(text[end]))
            ++end;
        on_url(text.substr(at, end - at), scheme);
        at = other = end;
    }
    on_other(text.substr(other));
}

// The parts of one URL: what comes before its secrets, each secret, and what follows each.
// `part(text, secret)` is called in order; together the texts and secrets make the URL.
template <typename Part> void split_url(std::string_view url, std::size_t scheme, Part part) {
    const std::size_t authority_end = std::min(url.find_first_of("/?#", scheme), url.size());
    const std::size_t at = url.substr(0, authority_end).rfind('@');
    std::size_t done = scheme;
    part(url.substr(0, scheme), false);
    if (at != std::string_view::npos && at >= scheme) {
        part(url.substr(scheme, at - scheme), true);
        // The '@' itself is not secret and goes out with the host.
        done = at;
    }
    // The fragment is found first because a '?' after '#' belongs to it and starts no query.
    const std::size_t fragment = std::min(url.find('#', done), url.size());
    const std::size_t query = std::min(url.find('?', done), fragment);
    // Includes the '?' if there is one. Without a query, `query` equals `fragment` and the loop
    // below does not run.
    part(url.substr(done, std::min(query + 1, fragment) - done), false);
    for (std::size_t pair = query + 1; pair < fragment;) {
        const std::size_t pair_end = std::min(url.find('&', pair), fragment);
        // Cutting at `pair_end` keeps the search from finding the '=' of a later pair.
        const std::size_t equals = url.substr(0, pair_end).find('=', pair);
        // A pair without '=' is secret as a whole. "?k=v&t" gives "k=" open, "v" secret, "&" open,
        // then "t" secret.
        const std::size_t value = equals == std::string_view::npos ? pair : equals + 1;
        part(url.substr(pair, value - pair), false);
        part(url.substr(value, pair_end - value), true);
        part(url.substr(pair_end, pair_end < fragment ? 1 : 0), false);
        pair = pair_end + 1;
    }
    if (fragment < url.size()) {
        part("#", false);
        part(url.substr(fragment + 1), true);
    }
}

} // namespace

std::string redact_urls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_url(
        text, [&out](std::string_view url, std::size_t) { out += redact_url(url); },
        [&out](std::string_view other) { out += other; });
    return out;
}

// Unlike `redact_urls`, keeps the shape of each URL: parameter names, '@' and '#' stay, and only
// the secrets are replaced.
std::string mask_url_secrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_url(
        text,
        [&out](std::string_view url, std::size_t scheme) {
            split_url(url, scheme, [&out](std::string_view part, bool secret) {
                // An empty value stays empty, so "?k=" gets no mark.
                out += secret && !part.empty() ? std::string_view(REDACTED_MARK) : part;
            });
        },
        [&out](std::string_view other) { out += other; });
    return out;
}

// Secrets come in text order, exactly as written there, with repeats kept.
std::vector<std::string> url_secrets(std::string_view text) {
    std::vector<std::string> found;
    for_each_url(
        text,
        [&found](std::string_view url, std::size_t scheme) {
            split_url(url, scheme, [&found](std::string_view part, bool secret) {
                if (!secret || part.empty())
                    return;
                found.emplace_back(part);
                // "u:p" is listed whole and again as "p", so the password can also be recognised
                // on its own.
                if (const auto colon = part.find(':'); colon != std::string_view::npos)
                    found.emplace_back(part.substr(colon + 1));
            });
        },
        [](std::string_view) {});
    return found;
}

std::string visible_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Large enough: the longest text written is eight characters, such as "[U+FEFF]", plus the
    // terminator.
    char code_text[16];
    for (std::size_t at = 0; at < text.size();) {
        const auto [code, length] = decode(text, at);
        // Must come first, since the tests below do not recognise INVALID.
        if (code == INVALID) {
            std::snprintf(code_text, sizeof code_text, "[0x%02X]",
                          static_cast<unsigned char>(text[at]));
            out += code_text;
        } else if (is_control(code) || is_formatting(code)) {
            std::snprintf(code_text, sizeof code_text, "[U+%04X]", static_cast<unsigned>(code));
            out += code_text;
        } else {
            out += text.substr(at, length);
        }
        at += length;
    }
    return out;
}

std::string excerpt(std::string_view text, std::size_t max_chars) {
    // Redaction sees the whole text, before blanks are merged and the end is cut off.
    const std::string redacted = redact_urls(text);
    std::string out;
    std::size_t chars = 0;
    bool pending_space = false;
    for (std::size_t at = 0; at < redacted.size();) {
        const auto [code, length] = decode(redacted, at);
        at += length;
        if (code == INVALID || is_control(code) || is_formatting(code) || is_space(code)) {
            // A run of blanks or unprintable characters becomes one space, written only once
            // another visible character follows. Leading and trailing runs therefore vanish.
            pending_space = !out.empty();
            continue;
        }
        // Counts code points, and the dots come on top of `max_chars`. With a limit of 3, "ab cd"
        // becomes "ab...", as the space and "c" would make four. Text that fits exactly gets no
        // dots, because only a further visible character reaches this test.
        if (chars + (pending_space ? 1 : 0) >= max_chars) {
            out += "...";
            return out;
        }
        if (pending_space) {
            out += ' ';
            ++chars;
            pending_space = false;
        }
        append_utf8(out, code);
        ++chars;
    }
    return out;
}

} // namespace glimbrel::net
