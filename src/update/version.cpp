/*
 * Splits version text into numbers and lets the ordering of vectors decide which is newer; one bad
 * piece discards the whole list.
 */
#include "update/version.h"

#include "update/trim.h"

#include <charconv>

namespace glimbrel::update {
namespace {

bool read_piece(std::string_view piece, unsigned long long& value) {
    if (piece.empty())
        return false;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end check refuses leftovers such as "1-beta"; a number too large for the type sets an
    // error, so it is refused rather than wrapped.
    return error == std::errc() && end == piece.data() + piece.size();
}

} // namespace

std::vector<unsigned long long> parse_version(std::string_view text) {
    text = trim(text);
    std::vector<unsigned long long> pieces;
    while (true) {
        const auto dot = text.find('.');
        unsigned long long value = 0;
        // On the last piece `dot` is npos, so substr takes the rest; "2." leaves an empty piece
        // and yields {0}.
        if (!read_piece(text.substr(0, dot), value))
            return {0};
        pieces.push_back(value);
        if (dot == std::string_view::npos)
            return pieces;
        text.remove_prefix(dot + 1);
    }
}

bool is_newer(std::string_view candidate, std::string_view current) {
    // The standard ordering of vectors is exactly this comparison.
    return parse_version(current) < parse_version(candidate);
}

} // namespace glimbrel::update
