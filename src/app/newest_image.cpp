/*
 * Scans one folder in a single pass, keeping the best image file seen so far.
 */
#include "app/newest_image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace glimbrel::app {
namespace {

constexpr std::array<std::string_view, 7> IMAGE_EXTENSIONS = {".bmp",  ".gif",  ".jpg", ".png",
                                                              ".jpeg", ".tiff", ".webp"};

} // namespace

bool has_image_extension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Lowercased so that ".PNG" matches ".png"; the unsigned char parameter keeps negative char
    // values out of std::tolower.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), ext) !=
           IMAGE_EXTENSIONS.end();
}

std::optional<std::filesystem::path> newest_image(const std::filesystem::path& folder) {
    std::optional<std::filesystem::path> best;
    std::filesystem::file_time_type best_time;
    std::error_code ec;
    // The ec forms do not throw: a folder that cannot be opened skips the loop and yields nothing,
    // and a failed increment ends it with the current best.
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& path = it->path();
        // A folder called "shots.png" is no image.
        std::error_code entry_ec;
        if (!has_image_extension(path) || !it->is_regular_file(entry_ec))
            continue;
        // A file whose time cannot be read, such as one deleted during the scan, is passed over.
        const auto time = it->last_write_time(entry_ec);
        if (entry_ec)
            continue;
        // Paths compare as strings here: code point by code point, not element-wise.
        if (!best || time > best_time || (time == best_time && path.native() > best->native())) {
            // With equal times in one folder, "b.png" replaces "a.png", whatever order the listing
            // gives.
            best = path;
            best_time = time;
        }
    }
    return best;
}

} // namespace glimbrel::app
