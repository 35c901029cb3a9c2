#include "core/build_info.h"

#include "core/ascii_text.h"

#include <cctype>
#include <cstdlib>

namespace glimbrel {
namespace {

// The longest name DNS resolves.
constexpr std::size_t MAX_HOST_LENGTH = 253;

bool is_host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// Scheme and host (with an optional port of one to five digits and an optional "/"),
// nothing after it. Checked by hand: the value comes from the environment, at any length.
bool is_base_url(std::string_view value) {
    for (const std::string_view scheme : {"https://", "http://"}) {
        if (!core::starts_with_nocase(value, scheme))
            continue;
        std::size_t at = scheme.size();
        const std::size_t host = at;
        while (at < value.size() && is_host_char(value[at]))
            ++at;
        if (at == host || at - host > MAX_HOST_LENGTH)
            return false;
        if (at < value.size() && value[at] == ':') {
            const std::size_t port = ++at;
            while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])))
                ++at;
            if (at == port || at - port > 5)
                return false;
        }
        if (at < value.size() && value[at] == '/')
            ++at;
        return at == value.size();
    }
    return false;
}

} // namespace

std::string resolve_api_base(const char* environment_value) {
    if (environment_value && is_base_url(environment_value)) {
        std::string value = environment_value;
        if (value.back() == '/')
            value.pop_back();
        return value;
    }
    return build::DEFAULT_API_BASE;
}

const std::string& api_base() {
    // Evaluated once, on first use; later changes to the environment have no effect.
    static const std::string value = resolve_api_base(std::getenv("GLIMBREL_API_BASE"));
    return value;
}

} // namespace glimbrel
