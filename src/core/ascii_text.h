// Comparing protocol words (schemes, header and key names) without regard to ASCII case.
#pragma once

#include <cctype>
#include <string_view>

namespace glimbrel::core {

// True when `text` begins with `lower_prefix`, a lower-case ASCII word, in any case.
inline bool starts_with_nocase(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size())
        return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower_prefix[i])
            return false;
    return true;
}

} // namespace glimbrel::core
