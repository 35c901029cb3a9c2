// What every fuzz target shares: the input as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace glimbrel::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace glimbrel::fuzz
