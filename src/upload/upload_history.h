// The upload history: the links of the last 50 successful uploads, newest first, in
// upload_history.json in the per-user folder. Written as the settings file is: two-space
// indent, pure ASCII with \uXXXX escapes, CR LF line ends, no line end after the last line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glimbrel::upload {

inline constexpr std::size_t HISTORY_LIMIT = 50;
inline constexpr const char* HISTORY_FILE = "upload_history.json";

struct UploadEntry {
    std::string url;      // empty when the entry has none
    std::string filename; // the editor records none
    std::int64_t ts = 0;  // seconds since 1970-01-01 UTC; 0 when the entry has none
};

std::filesystem::path upload_history_path();

// Puts a new entry first and keeps the newest 50. Never fails the caller: a file that cannot
// be read or written, or that holds JSON other than a list, is logged and left as it was. A
// file that is not JSON at all, or nests deeper than any history does, is replaced.
void save_upload_entry(const std::string& url, const std::string& filename = "");

// The newest 50, newest first, read no further into the file than they go; empty when the
// file is missing, is not a regular file or is not a JSON list. Elements that are not
// objects are skipped; a `ts` that is no time between 1970 and 9999 reads as 0 (none).
std::vector<UploadEntry> load_upload_history();

} // namespace glimbrel::upload
