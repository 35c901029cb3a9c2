#include "core/atomic_file.h"

#include "core/logging.h"

#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace glimbrel::core {
namespace {

[[noreturn]] void failed(const std::filesystem::path& path, const std::string& reason, int code) {
    throw std::filesystem::filesystem_error(
        "could not write " + path.filename().string() + ": " + reason, path,
        std::error_code(code ? code : EIO, std::generic_category()));
}

[[noreturn]] void write_failed(const QSaveFile& file, const std::filesystem::path& path, int code) {
    failed(path, file.errorString().toStdString(), code);
}

// QSaveFile's temporary beside `name`: the name, a dot and six random letters or digits.
bool is_temporary_of(const std::string& file, std::string_view name) {
    constexpr std::size_t RANDOM = 6;
    // The length test comes first because it keeps the index and the `end() - RANDOM` below in
    // range. For "settings.json" (13 characters) a match has 20, as in "settings.json.aB3xY9".
    if (file.size() != name.size() + 1 + RANDOM || !file.starts_with(name) ||
        file[name.size()] != '.')
        return false;
    return std::all_of(file.end() - RANDOM, file.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The bytes on the disk, not in a cache that may still fail to write them. A descriptor Qt
// does not expose (-1) is left to QSaveFile's own sync.
bool synced(const QSaveFile& file) {
    const int fd = file.handle();
    if (fd < 0)
        return true;
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

} // namespace

void write_file_atomically(const std::filesystem::path& path, const std::string& bytes,
                           bool owner_only) {
    const auto name = path.u8string();
    QSaveFile file(QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                     static_cast<qsizetype>(name.size())));
    // Unbuffered: QSaveFile renames even when its own final flush failed (a full disk leaves
    // an empty file in place of the old one), so every byte is written and checked here.
    // Each failure throws before commit(), and the temporary is discarded with `file`.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        write_failed(file, path, errno);
    if (owner_only && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        write_failed(file, path, errno);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        write_failed(file, path, errno);
    if (!file.flush())
        write_failed(file, path, errno);
    if (!synced(file))
        failed(path, std::generic_category().message(errno), errno);
    if (!file.commit())
        write_failed(file, path, errno);
}

void remove_stale_temporaries(const std::filesystem::path& dir,
                              std::initializer_list<std::string_view> names,
                              std::chrono::seconds min_age) {
    namespace fs = std::filesystem;
    const auto logger = log::get("glimbrel");
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    // The error_code overload reports a failed step through `error`, which ends the loop and is
    // logged below.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        const std::string file = path.filename().string();
        if (std::none_of(names.begin(), names.end(),
                         [&](std::string_view name) { return is_temporary_of(file, name); }))
            continue;
        std::error_code file_error;
        const auto changed = fs::last_write_time(path, file_error);
        // A file whose time cannot be read is kept, and so is one dated in the future, since its
        // age is negative and thus below `min_age`.
        if (file_error || fs::file_time_type::clock::now() - changed < min_age ||
            !entries->is_regular_file(file_error))
            continue;
        // When the file has already gone, remove() returns false without an error and nothing is
        // logged.
        if (fs::remove(path, file_error))
            logger->info("Removed {}, left by a save that did not finish", file);
        else if (file_error)
            logger->warn("Could not remove {}: {}", file, file_error.message());
    }
    // A directory that does not exist holds no leftovers, so that is not worth a warning.
    if (error && error != std::errc::no_such_file_or_directory)
        logger->warn("Could not look for unfinished saves in {}: {}", dir.string(),
                     error.message());
}

} // namespace glimbrel::core
