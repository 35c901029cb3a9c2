// Release versions: dotted whole numbers, compared piece by piece.
#pragma once

#include <string_view>
#include <vector>

namespace glimbrel::update {

// The version without surrounding white space, split at every "." and each piece read as a
// whole number. Anything else ("v2.1", "2.1-beta", "", "2..1") is the single number 0.
std::vector<unsigned long long> parse_version(std::string_view text);

// True when `candidate` is strictly greater than `current`: the first differing piece
// decides, and of two lists where one begins the other, the shorter is the smaller.
bool is_newer(std::string_view candidate, std::string_view current);

} // namespace glimbrel::update
