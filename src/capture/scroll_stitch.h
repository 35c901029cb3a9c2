// Joining the grabs of a scrolled area into one tall picture. Pure functions over images:
// no display, no timing.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace glimbrel::capture {

// How the area moved from one grab to the next of the same size.
struct ScrollMatch {
    // Rows at the top and bottom that are the same, in the same place, in both grabs: a
    // fixed header and footer (or content that did not change at all).
    int header = 0;
    int footer = 0;
    // How many rows the moving part moved up; 0 when nothing changed.
    int shift = 0;
};

// The movement from `before` to `after` (same size and format): rows are compared by hash,
// the shift with the longest run of matching rows wins, and that run is compared pixel by
// pixel. Nothing when no shift explains the change (new content, an animation, a jump
// further than the area's height).
std::optional<ScrollMatch> match_scroll(const QImage& before, const QImage& after);
// The same with the hashes of the rows of each, from row_hashes.
std::optional<ScrollMatch> match_scroll(const QImage& before,
                                        const std::vector<std::uint64_t>& before_hashes,
                                        const QImage& after,
                                        const std::vector<std::uint64_t>& after_hashes);
std::vector<std::uint64_t> row_hashes(const QImage& image);

// Collects the grabs of one scrolling capture. Keeps the first grab and then only the
// rows each later grab adds; the tall picture is built once, at the end.
class ScrollStitcher {
  public:
    enum class Added {
        appended,  // the grab moved the content: its new rows were added
        unchanged, // the grab shows what the last one did: the end is reached
        no_match,  // the grab does not continue the last one; nothing was added
        full,      // `max_height` is reached; rows beyond it were left out
    };

    explicit ScrollStitcher(int max_height);

    Added add(const QImage& grab);
    // Height of the picture so far.
    int height() const { return _height; }
    // The rows the last appended grab moved by.
    int last_shift() const { return _last_shift; }
    // Everything stitched so far, with the fixed footer of the last grab at the bottom.
    // A null image when there was no grab or the memory for it cannot be had.
    QImage result() const;

  private:
    int _max_height;
    QImage _first;
    QImage _last;
    std::vector<std::uint64_t> _last_hashes;
    // The line across the area at which new rows enter: above the fixed footer.
    int _cut = 0;
    std::vector<QImage> _strips;
    int _height = 0;
    int _last_shift = 0;
};

} // namespace glimbrel::capture
