/*
 * Accepts a candidate base URL if it matches a strict pattern, else falls back to the build's
 * default.
 */
#include "core/build_info.h"

#include <cstdlib>
#include <regex>

namespace glimbrel {

std::string resolve_api_base(const char* environment_value) {
    // Scheme and host (with an optional port), nothing after it.
    static const std::regex URL(R"(^https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?/?$)", std::regex::icase);
    if (environment_value && std::regex_match(environment_value, URL)) {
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
