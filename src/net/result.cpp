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

} // namespace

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
