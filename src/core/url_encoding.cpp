/*
 * Escapes byte by byte, so a UTF-8 character of two bytes becomes two %XX groups.
 */
#include "core/url_encoding.h"

namespace glimbrel::core {

std::string percent_encode(std::string_view text, std::string_view keep) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps the index in range: 0xE9 splits into 14 and 9, giving %E9, while a
    // negative char would index before HEX.
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           keep.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

} // namespace glimbrel::core
