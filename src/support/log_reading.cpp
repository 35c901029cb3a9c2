/*
 * Reads a bounded piece from the end of a log file and, separately, picks error blocks out of log
 * text. The reader returns text that is already valid UTF-8 and masked, so blocks found in its
 * result carry the masked name too. The block search keeps no state and touches no file.
 */
#include "support/log_reading.h"

#include "support/diagnostics.h"
#include "support/support_text.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace glimbrel::support {
namespace {

// "2026-01-31 12:00:00", the start of every log record.
bool starts_with_timestamp(std::string_view line) {
    // A "d" stands for any digit and other characters must match exactly. Only the shape of these
    // 19 characters counts, so "2026-99-99 99:99:99" passes too.
    static constexpr std::string_view SHAPE = "dddd-dd-dd dd:dd:dd";
    if (line.size() < SHAPE.size())
        return false;
    for (std::size_t i = 0; i < SHAPE.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (SHAPE[i] == 'd' ? !digit : line[i] != SHAPE[i])
            return false;
    }
    return true;
}

bool starts_block(std::string_view line) {
    return line.find("Traceback") != std::string_view::npos ||
           line.find("Unhandled exception") != std::string_view::npos ||
           line.find("CRITICAL") != std::string_view::npos;
}

// The views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b": the final
// line break adds no empty line, but blank lines in between are kept.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

} // namespace

std::string read_log_tail(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(file.tellg());
    const bool cut = size > LOG_TAIL_BYTES;
    // For a file of 300 KiB (307200 bytes) reading starts at 307200 - 262144 = 45056.
    file.seekg(static_cast<std::streamoff>(cut ? size - LOG_TAIL_BYTES : 0));
    std::string bytes(cut ? LOG_TAIL_BYTES : size, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read, as when the file shrinks after its size was taken, also ends with an empty
    // result.
    if (!file)
        return {};
    if (cut) {
        // The cut lands inside a line: the tail begins after its end.
        const auto line_end = bytes.find('\n');
        // This also removes the rest of a UTF-8 character split by the cut. A tail without any
        // line break is dropped whole.
        bytes.erase(0, line_end == std::string::npos ? bytes.size() : line_end + 1);
    }
    return _mask_username(valid_utf8(bytes));
}

nlohmann::ordered_json find_error_blocks(std::string_view log_text) {
    auto blocks = nlohmann::ordered_json::array();
    const std::vector<std::string_view> lines = split_lines(log_text);
    std::size_t i = 0;
    while (i < lines.size() && blocks.size() < ERROR_BLOCKS) {
        if (!starts_block(lines[i])) {
            ++i;
            continue;
        }
        std::string block(lines[i]);
        std::size_t taken = 1;
        ++i;
        // The opening line counts towards the limit. A timestamped line ends the block without
        // being consumed, so the outer loop tests it as a possible start of the next one. Trigger
        // words in a line without a timestamp stay in the current block.
        while (i < lines.size() && taken < ERROR_BLOCK_LINES && !starts_with_timestamp(lines[i])) {
            block.append("\n").append(lines[i]);
            ++taken;
            ++i;
        }
        blocks.push_back(cut_chars(block, ERROR_BLOCK_CHARS));
    }
    return blocks;
}

} // namespace glimbrel::support
