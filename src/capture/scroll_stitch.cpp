#include "capture/scroll_stitch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace glimbrel::capture {
namespace {

// A fast 64-bit hash of one row, eight bytes at a time; rows that differ by a pixel differ.
std::uint64_t row_hash(const uchar* row, int bytes) {
    constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0xCBF29CE484222325ull ^ static_cast<std::uint64_t>(bytes);
    int i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + i, 8);
        h = (h ^ word) * MULTIPLIER;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i)
        h = (h ^ row[i]) * MULTIPLIER;
    return h ^ (h >> 32);
}

struct Rows {
    const QImage& image;
    int bytes; // the pixels of a row, without the padding of the stride
    std::vector<std::uint64_t> hashes;

    explicit Rows(const QImage& img)
        : image(img), bytes(img.width() * img.depth() / 8), hashes(img.height()) {
        for (int y = 0; y < img.height(); ++y)
            hashes[y] = row_hash(img.constScanLine(y), bytes);
    }
    bool same(int y, const Rows& other, int other_y) const {
        return hashes[y] == other.hashes[other_y] &&
               std::memcmp(image.constScanLine(y), other.image.constScanLine(other_y), bytes) == 0;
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

std::optional<ScrollMatch> match_scroll(const QImage& before, const QImage& after) {
    if (before.isNull() || before.size() != after.size())
        return std::nullopt;
    const QImage later =
        after.format() == before.format() ? after : after.convertToFormat(before.format());
    const Rows a(before);
    const Rows b(later);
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
    for (int shift = 1; shift < end - top; ++shift) {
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
        _cut = _first.height();
        _height = _first.height();
        return _height >= _max_height ? Added::full : Added::appended;
    }
    if (_height >= _max_height)
        return Added::full;
    const std::optional<ScrollMatch> match = match_scroll(_last, grab);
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
    _strips.push_back(grab.copy(0, _cut - match->shift, grab.width(), rows));
    _height += rows;
    _last = grab;
    _last_shift = match->shift;
    return _height >= _max_height ? Added::full : Added::appended;
}

QImage ScrollStitcher::result() const {
    if (_first.isNull())
        return {};
    QImage out(_first.width(), _height, _first.format());
    if (out.isNull())
        return {};
    const int bytes = _first.width() * _first.depth() / 8;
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
