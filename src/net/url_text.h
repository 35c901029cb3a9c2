// Addresses and server texts as they may appear in what the user sees or the log reads:
// links checked before they are handed on, secrets in URLs cut away, server text cleaned.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimbrel::net {

// Longest link accepted from a server: far above any real share link, far below a text that
// would flood the clipboard or the history.
inline constexpr std::size_t MAX_LINK_LENGTH = 2048;

// Why `url` is no link to hand on (clipboard, history, browser), or nothing when it is an
// http or https URL with a host, at most MAX_LINK_LENGTH bytes of valid UTF-8, without
// spaces, control characters or bidirectional formatting characters.
std::optional<std::string> link_problem(std::string_view url);

// `url` without user name, password, query string and fragment:
// "https://u:p@host/a?key=1" gives "https://host/a".
std::string redact_url(std::string_view url);

// `text` with every URL in it (http, https, ftp, ftps, sftp, s3) redacted as above.
std::string redact_urls(std::string_view text);

// What stands in for a secret part of an address.
inline constexpr const char* REDACTED_MARK = "<redacted>";

// `text` with the secret parts of every URL in it (as above) replaced by REDACTED_MARK: the
// user name and password, each query value and the fragment. The query's names stay, so a
// report still tells what was sent: "https://u:p@host/a?key=1" gives
// "https://<redacted>@host/a?key=<redacted>".
std::string mask_url_secrets(std::string_view text);

// The secret parts of every URL in `text`, as mask_url_secrets hides them, in order: each
// user-name-and-password part and its password, each query value, each fragment.
std::vector<std::string> url_secrets(std::string_view text);

// `text` with every control and bidirectional formatting character shown as its code point
// ("[U+202E]") and each byte of invalid UTF-8 as "[0xFF]": nothing in it can reorder, hide
// or break the text around it, and the reader sees that something was there.
std::string visible_text(std::string_view text);

// A short, one-line, printable excerpt of a server's text for an error message: URLs
// redacted, control and bidirectional formatting characters and invalid UTF-8 turned into
// spaces, runs of white space folded, cut after `max_chars` characters with "...".
std::string excerpt(std::string_view text, std::size_t max_chars = 200);

} // namespace glimbrel::net
