/*
 * Extends a running Adler-32 checksum over a buffer. `a` is the running sum of the bytes and `b`
 * the sum of the values `a` takes after each byte, packed with `b` in the upper half. With SSE2,
 * whole 16-byte blocks go through vector code and leave at most 15 bytes to the scalar loop;
 * without it the scalar loop takes everything. Both put off the modulo for up to NMAX bytes.
 */
#include "editor/adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glimbrel::editor {
namespace {

constexpr std::uint32_t MOD = 65521;
// The most bytes after which the sums, taken modulo MOD before, still fit 32 bits.
constexpr std::size_t NMAX = 5552;

} // namespace

std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = adler & 0xffff, b = adler >> 16;
#if defined(__SSE2__)
    // 16 bytes at a time: a gains their sum, b gains 16 times a before them plus the bytes
    // weighted 16, 15, ..., 1.
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const std::size_t blocks = std::min(size, NMAX) / 16;
        size -= blocks * 16;
        __m128i sums = zero, sums_before = zero, weighted = zero;
        for (std::size_t i = 0; i < blocks; ++i, data += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            // Must come before `sums` takes in this block: it counts only the bytes of earlier
            // blocks.
            sums_before = _mm_add_epi32(sums_before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_low));
            weighted = _mm_add_epi32(weighted,
                                     _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_high));
        }
        const auto total = [](__m128i v) {
            v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
            v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)));
        };
        const std::uint64_t sum = total(sums);
        // The lanes start at zero in each batch, so the old `a` is added here once per block; `b`
        // must therefore be updated before `a`.
        b = static_cast<std::uint32_t>(
            (b + 16 * (static_cast<std::uint64_t>(a) * blocks + total(sums_before)) +
             total(weighted)) %
            MOD);
        a = static_cast<std::uint32_t>((a + sum) % MOD);
    }
#endif
    while (size > 0) {
        const std::size_t n = std::min(size, NMAX);
        size -= n;
        // From adler 1, the bytes 1 and 2 take a to 2, then 4, and b to 2, then 6: 0x00060004.
        for (const std::uint8_t* end = data + n; data < end; ++data) {
            a += *data;
            b += a;
        }
        a %= MOD;
        b %= MOD;
    }
    return b << 16 | a;
}

} // namespace glimbrel::editor
