/*
 * Finds the lines of a known-hosts file that name a host, or explains to the user why the file
 * cannot be used. The path overload reads the file and passes its text to the other overload,
 * which walks the lines: line_reads() checks each one and hands out its host field, and
 * patterns_match() compares that field with the names the host can be recorded under. The first
 * damaged line ends the search, even if it belongs to another host, so callers must look at
 * `problem` before they rely on `lines`. Nothing is kept between calls.
 */
#include "upload/sftp_known_hosts.h"

#include "core/settings.h"

#include <QString>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace glimbrel::upload {
namespace {

// Strict standard base64 with padding; nothing for any other text.
std::optional<std::string> decode_base64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    // For a text of nothing but "=", npos + 1 wraps to 0, so the padding is the whole size, at
    // least 4, and is refused below.
    const std::size_t padding = text.size() - (text.find_last_not_of('=') + 1);
    if (padding > 2)
        return std::nullopt;
    // Also catches a "=" in the middle and the surrounding white space that EVP_DecodeBlock would
    // drop.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '/')
            return std::nullopt;
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives length 3, and taking off 2 leaves
    // the single byte "A".
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

// An SSH public key blob is a run of length-prefixed fields, the first being the key type:
// a torn or foreign blob does not end exactly at its last field.
bool blob_names_type(const std::string& blob, std::string_view type) {
    std::size_t at = 0;
    int fields = 0;
    std::string_view first;
    while (at < blob.size()) {
        if (blob.size() - at < 4)
            return false;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(blob[at + i]); };
        // Big-endian length: the bytes 0, 0, 0, 11 announce the 11 characters of "ssh-ed25519".
        const std::size_t length = (std::size_t(byte(0)) << 24) | (std::size_t(byte(1)) << 16) |
                                   (std::size_t(byte(2)) << 8) | std::size_t(byte(3));
        at += 4;
        // Compared with what is left, not added to `at` first, so a huge length cannot overflow
        // the sum.
        if (length > blob.size() - at)
            return false;
        if (fields++ == 0)
            first = std::string_view(blob).substr(at, length);
        at += length;
    }
    // Besides the type there must be at least one field of key data, and the type inside the blob
    // must equal the one written in the line.
    return fields >= 2 && first == type;
}

// Splits at runs of spaces and tabs, so no field is ever empty; line_reads() relies on that when
// it looks at a first character. The views point into `line`.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return fields;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

// "|1|salt|hash": HMAC-SHA1 of the host name under the salt, both base64.
bool hashed_pattern_matches(std::string_view pattern, const std::string& name) {
    // Callers have already seen the leading "|1|"; substr would throw on a text shorter than 3.
    const std::string_view body = pattern.substr(3);
    const auto bar = body.find('|');
    const auto salt = decode_base64(body.substr(0, bar));
    const auto hash =
        bar == std::string_view::npos ? std::nullopt : decode_base64(body.substr(bar + 1));
    if (!salt || !hash)
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), salt->data(), static_cast<int>(salt->size()),
              reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest, &length))
        return false;
    // Sizes are compared first, so memcmp stays within the decoded hash.
    return hash->size() == length && std::memcmp(hash->data(), digest, length) == 0;
}

// Checks the form only, which lets line_reads() tell a damaged hash from the intact hash of some
// other host.
bool valid_hashed_pattern(std::string_view pattern) {
    const std::string_view body = pattern.substr(3);
    const auto bar = body.find('|');
    return bar != std::string_view::npos && decode_base64(body.substr(0, bar)) &&
           decode_base64(body.substr(bar + 1));
}

bool same_letter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// OpenSSH's host patterns: "*" any run of characters, "?" one; nothing else is special, and
// letters match in either case.
bool wildcard_matches(std::string_view pattern, std::string_view name) {
    // `star` is the last "*" passed and `resume` the place in the name where the text after its
    // run is tried. With "a*c" and "abcc", the "*" first takes nothing, then "b", then "bc", after
    // which the last "c" ends both texts.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // Lets the last "*" take one more character and tries the rest of the pattern again;
            // earlier ones never need revisiting.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // What is left of the pattern may only be "*", each matching an empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Whether the comma-separated host patterns name one of `names` (lower case).
bool patterns_match(std::string_view patterns, const std::vector<std::string>& names) {
    std::size_t at = 0;
    while (at <= patterns.size()) {
        // Without a further comma `end` is the size, and `at` then moves past it, which ends the
        // loop.
        const std::size_t end = std::min(patterns.find(',', at), patterns.size());
        const std::string_view pattern = patterns.substr(at, end - at);
        at = end + 1;
        if (pattern.empty() || pattern.front() == '!')
            continue;
        for (const auto& name : names) {
            if (pattern.rfind("|1|", 0) == 0) {
                if (hashed_pattern_matches(pattern, name))
                    return true;
            } else if (wildcard_matches(pattern, name)) {
                return true;
            }
        }
    }
    return false;
}

// Bytes from 0x80 up pass, so a UTF-8 comment does not make a line damaged.
bool is_text_line(std::string_view line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

// Whether `line` (without its line end) is blank, a comment or a whole entry.
bool line_reads(std::string_view line, std::string_view& hosts) {
    // Blank and comment lines return true with `hosts` still empty, which tells the caller to skip
    // them.
    hosts = {};
    if (!is_text_line(line))
        return false;
    auto fields = fields_of(line);
    if (fields.empty() || fields.front().front() == '#')
        return true;
    // A marker stands before the host field; without it, hosts, key type and key are fields 0, 1
    // and 2 in either case. Further fields are a comment and go unchecked.
    if (fields.front() == "@cert-authority" || fields.front() == "@revoked")
        fields.erase(fields.begin());
    if (fields.size() < 3)
        return false;
    if (fields[0].rfind("|1|", 0) == 0 && !valid_hashed_pattern(fields[0]))
        return false;
    const auto blob = decode_base64(fields[2]);
    if (!blob || !blob_names_type(*blob, fields[1]))
        return false;
    hosts = fields[0];
    return true;
}

std::string damaged_line(const std::filesystem::path& file, int line) {
    return "SFTP host keys unreadable: line " + std::to_string(line) +
           " is damaged; upload refused.\nRemove line " + std::to_string(line) + " of " +
           file.string() + " and try again; the host's key is then recorded anew.";
}

} // namespace

// The backend gives libssh this same path, so the lookup here and libssh's own check read one
// file.
std::filesystem::path sftp_known_hosts_path() {
    return settings::user_dir() / "sftp_known_hosts";
}

// `file` is not opened here; it only names the file in the message about a damaged line.
KnownHostEntries find_known_host(std::string_view text, const std::string& host, int port,
                                 const std::filesystem::path& file) {
    // libssh writes "[host]:port", and plain "host" for port 22, which OpenSSH also reads.
    // Hashed names are of the lower-case form, as OpenSSH and libssh write them.
    const std::string name = QString::fromStdString(host).toLower().toStdString();
    // "Example.org" on port 2222 is looked up only as "[example.org]:2222"; on port 22 both
    // "[example.org]:22" and "example.org" count.
    std::string bracketed(1, '[');
    bracketed += name;
    bracketed += "]:" + std::to_string(port);
    std::vector<std::string> names = {bracketed};
    if (port == 22)
        names.push_back(name);

    KnownHostEntries found;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may lack its line end, and a final line end adds no empty line to the
        // count.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view hosts;
        if (!line_reads(line, hosts)) {
            // `lines` may already hold earlier matches at this point.
            found.problem = damaged_line(file, number);
            return found;
        }
        if (!hosts.empty() && patterns_match(hosts, names))
            found.lines.push_back(number);
    }
    return found;
}

KnownHostEntries find_known_host(const std::filesystem::path& file, const std::string& host,
                                 int port) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // A missing file is no problem: the empty result means the host is new. This comes before the
    // look at `error`, which a missing file may set too.
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    std::ifstream in;
    // Opening a folder as a stream can succeed and then read as empty, which would pass for a file
    // without hosts.
    if (!error && status.type() != std::filesystem::file_type::regular)
        error = std::make_error_code(std::errc::is_a_directory);
    if (!error) {
        in.open(file, std::ios::binary);
        if (!in)
            error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        KnownHostEntries failed;
        failed.problem = "SFTP host keys unreadable; upload refused.\nCannot read " +
                         file.string() + ": " + error.message() +
                         ". Make it a readable file or remove it and try again.";
        return failed;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return find_known_host(text, host, port, file);
}

} // namespace glimbrel::upload
