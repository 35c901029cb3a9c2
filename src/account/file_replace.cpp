#include "account/file_replace.h"

#include <atomic>
#include <fstream>
#include <random>

namespace glimbrel::account {

bool replace_file(const std::filesystem::path& target, const std::string& bytes) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter = 0;
    // Unique per writer, so overlapping writers never share a temporary file.
    const fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp" +
                                                       std::to_string(std::random_device{}()) +
                                                       "-" + std::to_string(counter++));
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        // Restricted while still empty, before any byte of the content is in it.
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, error);
        if (!error)
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (error || !out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace glimbrel::account
