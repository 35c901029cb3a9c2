// What every fuzz target shares: the input as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace glimbrel::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Replaces the file at `path` with the input, as a crash or another program may leave it.
inline void write_input(const std::filesystem::path& path, const std::uint8_t* data,
                        std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace glimbrel::fuzz
