#include "core/file_read.h"

#include <array>
#include <fstream>

namespace glimbrel::core {
namespace {

using Problem = FileRead::Problem;

FileRead failed(Problem problem, std::string error) {
    return {std::nullopt, problem, std::move(error)};
}

// None when `path` is a regular file, else what it is.
std::optional<FileRead> not_regular(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return failed(Problem::missing, "no such file");
    if (error)
        return failed(Problem::unreadable, error.message());
    if (status.type() != std::filesystem::file_type::regular)
        return failed(Problem::not_regular, "not a regular file");
    return std::nullopt;
}

} // namespace

bool is_regular_file(const std::filesystem::path& path, std::string* why) {
    const auto problem = not_regular(path);
    if (problem && why)
        *why = problem->error;
    return !problem;
}

FileRead read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    if (auto problem = not_regular(path))
        return std::move(*problem);
    const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
    std::error_code error;
    if (const auto size = std::filesystem::file_size(path, error); !error && size > max_bytes)
        return failed(Problem::too_large, too_large);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failed(Problem::unreadable, "cannot be opened");
    // In pieces up to the cap: the file may have grown since it was measured.
    std::string bytes;
    std::array<char, 64 * 1024> piece{};
    while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
        bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > max_bytes)
            return failed(Problem::too_large, too_large);
    }
    if (in.bad())
        return failed(Problem::unreadable, "read failed");
    return {std::move(bytes), Problem::none, {}};
}

} // namespace glimbrel::core
