#include "net/result.h"

#include <algorithm>
#include <cctype>

namespace glimbrel::net {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The host of a URL: after "//" and any user name and password, up to the port, path or
// end.
std::string host_of(const std::string& url) {
    const std::size_t scheme = url.find("://");
    std::size_t begin = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t authority_end = std::min(url.find_first_of("/?#", begin), url.size());
    if (const auto at = url.rfind('@', authority_end); at != std::string::npos && at >= begin)
        begin = at + 1;
    const std::size_t end = std::min(url.find(':', begin), authority_end);
    return url.substr(begin, end - begin);
}

// The library's codes for a server that was never reached (libcurl's CURLE_* numbers),
// with the reason to give; null gives the library's own words, which say what was wrong
// with a certificate.
struct Unreached {
    int code;
    const char* reason;
};
constexpr Unreached UNREACHED[] = {
    {5, "proxy not found"},           {6, "host not found"}, {7, "connection refused"},
    {35, "secure connection failed"}, {60, nullptr},
};

} // namespace

std::string user_message(const Failure& failure, const std::string& url) {
    for (const Unreached& row : UNREACHED)
        if (row.code == failure.code)
            return "Could not reach " + host_of(url) + ": " +
                   (row.reason ? row.reason : failure.message);
    return failure.message;
}

std::optional<std::string> Result::header(std::string_view name) const {
    const std::string wanted = lower(name);
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (lower(it->first) == wanted)
            return it->second;
    return std::nullopt;
}

std::string Result::content_type() const {
    return lower(header("Content-Type").value_or(""));
}

const char* describe(FailureKind kind) {
    switch (kind) {
    case FailureKind::timeout:
        return "timeout";
    case FailureKind::connection:
        return "connection";
    case FailureKind::tls:
        return "tls";
    case FailureKind::protocol:
        return "protocol";
    case FailureKind::local:
        return "local";
    }
    return "unknown";
}

} // namespace glimbrel::net
