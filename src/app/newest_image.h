// The rule behind "Open latest image": the newest image file directly in a folder.
#pragma once

#include <filesystem>
#include <optional>

namespace glimbrel::app {

// Extensions that count as images, compared without regard to case.
bool has_image_extension(const std::filesystem::path& path);

// The image file in `folder` (not its subfolders) with the newest modification time;
// between equal times the greater full path. Nothing when there is none. A listing that
// fails part-way keeps what it found so far.
std::optional<std::filesystem::path> newest_image(const std::filesystem::path& folder);

} // namespace glimbrel::app
