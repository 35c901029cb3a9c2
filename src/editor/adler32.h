// The Adler-32 checksum that ends a zlib stream, several times quicker than zlib's on x86-64:
// the PNG writer sums every pixel byte of a picture, which zlib's byte loop makes a tenth of
// the writer's time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glimbrel::editor {

// `adler` (1 for an empty input) extended by `size` bytes at `data`; the same value as
// zlib's adler32().
std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

} // namespace glimbrel::editor
