/*
 * Puts a release in the place of the program's file, deletes the download and starts the result
 * detached. replace_program builds the complete new file under a temporary name and renames it as
 * its last step, so a failure before that leaves the old program untouched. Its failure also ends
 * start_release before remove_download runs, so the user still has the file for installing by
 * hand.
 */
#include "update/start_release.h"

#include "core/logging.h"
#include "platform/process_launch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The Linux release is one self-contained executable: it takes the place of this program's
// file (a rename in the same folder, so no one ever starts half a program) and is started.
namespace glimbrel::update {
namespace {

constexpr size_t COPY_BLOCK_SIZE = 64 * 1024;

std::string system_error(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// No permission or a read-only file system: the user cannot cure these by trying again, so
// replace_program answers them with advice on another way to install.
bool refused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Copies all of `from` into the open file `to`; the errno of a failure, else 0.
int copy_into(const std::filesystem::path& from, int to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    char block[COPY_BLOCK_SIZE];
    int error = 0;
    while (true) {
        // A signal may interrupt the read before any data arrives; that is no failure and the read
        // is repeated.
        const ssize_t got = read(in, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // write() may take less than it was given: if 40,000 of 65,536 bytes go out, the next
        // round writes the other 25,536. An interrupted write counts as 0 bytes and is repeated.
        for (ssize_t done = 0; done < got && !error;) {
            const ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                error = errno;
            done += put > 0 ? put : 0;
        }
        if (error)
            break;
    }
    close(in);
    return error;
}

std::optional<std::string> replace_program(const std::filesystem::path& release,
                                           const std::filesystem::path& program) {
    struct stat old_file {};
    if (stat(program.c_str(), &old_file) != 0)
        return system_error("Cannot find " + program.string(), errno);
    const std::filesystem::path folder = program.parent_path();
    // The temporary file must be in the program's own folder, because rename() cannot cross file
    // systems.
    std::string staged = (folder / ".glimbrel-update-XXXXXX").string();
    // mkostemp puts the chosen name into `staged` itself, which the rename and the unlink below
    // use.
    const int out = mkostemp(staged.data(), O_CLOEXEC);
    if (out < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (refused(error))
            return "Glimbrel cannot replace its own file in " + folder.string() + " (" +
                   std::strerror(error) +
                   "). Install the new version from the downloaded file, or through the "
                   "package manager that installed Glimbrel.";
        return system_error("Cannot write to " + folder.string(), error);
    }
    int error = copy_into(release, out);
    // mkostemp creates the file for its owner to read and write only, so without this step it
    // could not be run. The mask drops the file type bits: 0100755 becomes 0755.
    if (!error && fchmod(out, old_file.st_mode & 07777) != 0)
        error = errno;
    // The data must be on the disk before the rename, or a crash could leave the program's name on
    // an incomplete file.
    if (!error && fsync(out) != 0)
        error = errno;
    // Runs after a failure too, so the descriptor is always released; an earlier error keeps its
    // place in the report.
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && rename(staged.c_str(), program.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(staged.c_str());
        return system_error("Cannot replace " + program.string(), error);
    }
    return std::nullopt;
}

// The release now lives on as the program's file: its download, and the private folder the
// download made for it, go.
void remove_download(const std::filesystem::path& release) {
    // Trouble here is only logged, because the new program is already in place.
    std::error_code error;
    std::filesystem::remove(release, error);
    const std::filesystem::path folder = release.parent_path();
    if (!error && folder.filename().string().starts_with("glimbrel-update-"))
        std::filesystem::remove(folder, error); // only when empty
    if (error)
        log::get("glimbrel.updater")
            ->warn("Could not remove the downloaded release {}: {}", release.string(),
                   error.message());
}

} // namespace

std::optional<std::string> start_release(const std::filesystem::path& installer,
                                         const std::filesystem::path& program_file) {
    std::error_code error;
    // The link names the running executable. It is read before the replacement, after which it
    // would no longer give the plain path.
    const std::filesystem::path program =
        program_file.empty() ? std::filesystem::read_symlink("/proc/self/exe", error)
                             : program_file;
    if (program.empty())
        return "Cannot find this program's own file: " + error.message();
    if (auto failure = replace_program(installer, program))
        return failure;
    remove_download(installer);
    log::get("glimbrel.updater")->info("Launching the new version detached: {}", program.string());
    if (auto failure = platform::start_detached(program.string(), {}))
        return failure->message;
    return std::nullopt;
}

} // namespace glimbrel::update
