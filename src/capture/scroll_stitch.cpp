#include "capture/scroll_stitch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace glimbrel::capture {
namespace {

// A fast 64-bit hash of one row, in four independent lanes of eight bytes; rows that differ
// by a pixel differ.
std::uint64_t row_hash(const uchar* row, int bytes) {
    constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x1B873593ull,
                              0xCC9E2D51ull ^ static_cast<std::uint64_t>(bytes)};
    int i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, row + i + 8 * k, 8);
            lanes[k] = std::rotl((lanes[k] ^ word) * MULTIPLIER, 29);
        }
    std::uint64_t h =
        lanes[0] ^ std::rotl(lanes[1], 17) ^ std::rotl(lanes[2], 34) ^ std::rotl(lanes[3], 51);
    for (; i < bytes; ++i)
        h = (h ^ row[i]) * MULTIPLIER;
    return (h ^ (h >> 32)) * MULTIPLIER;
}

int row_bytes(const QImage& image) {
    return image.width() * image.depth() / 8;
}

struct Rows {
    const QImage& image;
    const std::vector<std::uint64_t>& hashes;

    bool same(int y, const Rows& other, int other_y) const {
        return hashes[y] == other.hashes[other_y] &&
               std::memcmp(image.constScanLine(y), other.image.constScanLine(other_y),
                           row_bytes(image)) == 0;
    }
};

struct Run {
    int shift = 0;
    int start = 0; // in the later grab
    int length = 0;
};

// The longest run of rows of `after` in [top, end) that equal the rows of `before` `shift`
// rows lower, by hash alone.
Run longest_run(const Rows& before, const Rows& after, int top, int end, int shift) {
    Run best{shift, top, 0};
    int start = top;
    for (int y = top; y < end - shift; ++y) {
        if (after.hashes[y] != before.hashes[y + shift]) {
            start = y + 1;
            continue;
        }
        if (y + 1 - start > best.length)
            best = {shift, start, y + 1 - start};
    }
    return best;
}

// Hashes chose the run; its pixels decide.
bool proves(const Rows& before, const Rows& after, const Run& run) {
    for (int y = run.start; y < run.start + run.length; ++y)
        if (!after.same(y, before, y + run.shift))
            return false;
    return true;
}

} // namespace

std::vector<std::uint64_t> row_hashes(const QImage& image) {
    std::vector<std::uint64_t> hashes(image.height());
    for (int y = 0; y < image.height(); ++y)
        hashes[y] = row_hash(image.constScanLine(y), row_bytes(image));
    return hashes;
}

std::optional<ScrollMatch> match_scroll(const QImage& before, const QImage& after) {
    return match_scroll(before, row_hashes(before), after, row_hashes(after));
}

std::optional<ScrollMatch> match_scroll(const QImage& before,
                                        const std::vector<std::uint64_t>& before_hashes,
                                        const QImage& after,
                                        const std::vector<std::uint64_t>& after_hashes) {
    if (before.isNull() || before.size() != after.size() || before.format() != after.format())
        return std::nullopt;
    const Rows a{before, before_hashes};
    const Rows b{after, after_hashes};
    const int height = before.height();

    ScrollMatch match;
    while (match.header < height && b.same(match.header, a, match.header))
        ++match.header;
    if (match.header == height)
        return match;
    while (b.same(height - 1 - match.footer, a, height - 1 - match.footer))
        ++match.footer;

    const int top = match.header;
    const int end = height - match.footer;
    std::vector<Run> runs;
    // A quarter of the moving part at least must stay on screen: a thinner overlap is too
    // easily matched by chance.
    const int max_shift = (end - top) * 3 / 4;
    for (int shift = 1; shift <= max_shift; ++shift) {
        const Run run = longest_run(a, b, top, end, shift);
        // Most of the overlap must match: a scroll moves it whole, a blinking cursor or a
        // hover mark changes a few rows only.
        const int overlap = end - top - shift;
        if (run.length * 2 >= overlap && run.length >= std::min(8, overlap))
            runs.push_back(run);
    }
    // Longest first; among equals the smaller shift, the one a wheel step makes.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& x, const Run& y) { return x.length > y.length; });
    for (const Run& run : runs)
        if (proves(a, b, run)) {
            match.shift = run.shift;
            return match;
        }
    return std::nullopt;
}

ScrollStitcher::ScrollStitcher(int max_height) : _max_height(std::max(1, max_height)) {}

ScrollStitcher::Added ScrollStitcher::add(const QImage& grab) {
    if (_first.isNull()) {
        _first = grab.height() > _max_height ? grab.copy(0, 0, grab.width(), _max_height) : grab;
        _last = _first;
        _last_hashes = row_hashes(_last);
        _cut = _first.height();
        _height = _first.height();
        return _height >= _max_height ? Added::full : Added::appended;
    }
    if (_height >= _max_height)
        return Added::full;
    const QImage next =
        grab.format() == _last.format() ? grab : grab.convertToFormat(_last.format());
    std::vector<std::uint64_t> hashes = row_hashes(next);
    const std::optional<ScrollMatch> match = match_scroll(_last, _last_hashes, next, hashes);
    if (!match)
        return Added::no_match;
    if (match->shift == 0)
        return Added::unchanged;
    // The first movement shows where the fixed footer begins; new rows enter above it.
    if (_strips.empty())
        _cut = grab.height() - match->footer;
    if (match->shift > _cut)
        return Added::no_match;
    const int rows = std::min(match->shift, _max_height - _height);
    _strips.push_back(next.copy(0, _cut - match->shift, next.width(), rows));
    _height += rows;
    _last = next;
    _last_hashes = std::move(hashes);
    _last_shift = match->shift;
    return _height >= _max_height ? Added::full : Added::appended;
}

QImage ScrollStitcher::result() const {
    if (_first.isNull())
        return {};
    QImage out(_first.width(), _height, _first.format());
    if (out.isNull())
        return {};
    const int bytes = row_bytes(_first);
    int y = 0;
    const auto put = [&](const QImage& from, int first_row, int rows) {
        for (int r = 0; r < rows && y < _height; ++r, ++y)
            std::memcpy(out.scanLine(y), from.constScanLine(first_row + r), bytes);
    };
    put(_first, 0, _cut);
    for (const QImage& strip : _strips)
        put(strip, 0, strip.height());
    put(_last, _cut, _last.height() - _cut);
    return out;
}

} // namespace glimbrel::capture
