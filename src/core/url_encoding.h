// Percent-encoding for the parts of a URL.
#pragma once

#include <string>
#include <string_view>

namespace glimbrel::core {

// Every byte outside A-Z a-z 0-9 - . _ ~ and the characters of `keep` as %XX (upper-case
// hex), e.g. percent_encode(key, "/") for an object path.
std::string percent_encode(std::string_view text, std::string_view keep = {});

} // namespace glimbrel::core
