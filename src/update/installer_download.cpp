/*
 * Fetches an installer into a ".part" file next to its target and gives it the target's name only
 * after its SHA-256 digest has matched. A request without a digest is refused before anything is
 * created; otherwise the folder is chosen, the size limit worked out, the transfer run and the
 * file checked. The transfer and the check report through one error text, empty meaning success,
 * so a single branch clears up after both. The caller's thread does all the work and waits for it.
 */
#include "update/installer_download.h"

#include "core/logging.h"
#include "core/user_folders.h"
#include "net/transfer.h"
#include "net/url_text.h"
#include "update/release.h"
#include "update/trim.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace glimbrel::update {
namespace {

constexpr std::chrono::hours DOWNLOAD_DEADLINE{2};

// Hashing goes block by block, so memory use stays the same for an installer of any size.
constexpr size_t BLOCK_SIZE = 64 * 1024;

constexpr std::uint64_t MAX_INSTALLER_BYTES = std::uint64_t(1) << 30;
// Left free in the download's folder, for everything else that writes there.
constexpr std::uint64_t FREE_SPACE_RESERVE = 4 * 1024 * 1024;

auto updater_log() {
    return log::get("glimbrel.updater");
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char may hold, hence the
    // unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Lower-case hexadecimal; nothing when the file cannot be read.
std::optional<std::string> sha256_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> block(BLOCK_SIZE);
    // The last read normally comes up short and fails, yet its bytes count: a file of 100,000
    // bytes gives 65,536, then 34,464 through gcount(), and the next read gives 0 and ends the
    // loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        hash.addData(QByteArrayView(block.data(), in.gcount()));
    // Reaching the end also makes the stream fail, so only bad() tells a read error from a
    // finished file. Without this test the digest of half a file could be returned.
    if (in.bad())
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

// A new folder under the system's temporary folder, open to this user only, with a name no
// one can guess beforehand.
std::optional<std::filesystem::path> make_private_folder() {
    const auto pattern = core::temp_dir() / "glimbrel-update-XXXXXX";
    QTemporaryDir folder(QString::fromStdString(pattern.string()));
    if (!folder.isValid())
        return std::nullopt;
    // Without this the folder would be deleted when `folder` goes out of scope. From here on the
    // caller has to remove it.
    folder.setAutoRemove(false);
    return std::filesystem::path(folder.path().toStdString());
}

std::string transfer_error(const net::Result& result) {
    // A failed transfer is reported before the status is looked at. Any status below 400 counts as
    // success here; the digest then decides.
    if (result.failure)
        return result.failure->message;
    if (result.status >= 400)
        return "The server answered " + std::to_string(result.status) +
               (result.reason.empty() ? std::string() : " " + result.reason);
    return {};
}

// Checks the downloaded ".part" file and puts it in the target's place; the failure's text.
std::string verify_and_place(const std::filesystem::path& part, const std::filesystem::path& target,
                             const std::string& expected) {
    const auto actual = sha256_of(part);
    if (!actual)
        return "Cannot read the downloaded file " + part.string();
    // sha256_of gives lower-case digits, so the expected text is trimmed and lowered before the
    // comparison. The message limits the expected text, which may be of any length, to 128.
    if (*actual != lower(std::string(trim(expected))))
        return "Installer checksum mismatch: expected " +
               net::excerpt(lower(std::string(trim(expected))), 128) + ", got " + *actual;
    std::error_code ignored;
    // The result is dropped because a missing target is the usual case; the rename below decides
    // whether the move worked.
    std::filesystem::remove(target, ignored);
    std::error_code error;
    std::filesystem::rename(part, target, error);
    return error ? "Cannot move the installer to " + target.string() + ": " + error.message()
                 : std::string();
}

} // namespace

DownloadOutcome download_installer(const DownloadRequest& request) {
    if (trim(request.expected_sha256).empty())
        return {{},
                "The release carries no SHA-256 checksum, so its installer cannot be verified "
                "and was not downloaded."};
    // Set only when this call made the folder, so that the clean-up never removes a folder the
    // caller chose.
    std::optional<std::filesystem::path> own_folder;
    std::filesystem::path target;
    if (request.dest_path) {
        target = *request.dest_path;
    } else {
        own_folder = make_private_folder();
        if (!own_folder)
            return {{}, "Cannot create a private folder under " + core::temp_dir().string()};
        target = *own_folder / installer_file_name(request.version);
    }
    // The suffix is added to the whole name, as in "Glimbrel-v1.2-linux.part", which keeps both
    // files in one folder and the rename within one file system.
    const std::filesystem::path part = target.string() + ".part";
    updater_log()->info("Downloading installer from {} -> {}", request.url, target.string());

    net::Request get("GET", request.url);
    get.set_timeout(request.timeout);
    get.min_speed =
        net::Request::MinimumSpeed{request.min_bytes_per_second, request.min_speed_over};
    get.cancel = request.cancel;
    std::error_code space_error;
    const auto space = std::filesystem::space(target.parent_path(), space_error);
    // The comparison keeps the unsigned subtraction from wrapping round. With 100 MiB available
    // the room is 96 MiB; with 3 MiB it is 0.
    const std::uint64_t room = space_error || space.available < FREE_SPACE_RESERVE
                                   ? 0
                                   : space.available - FREE_SPACE_RESERVE;
    get.max_download = std::min(MAX_INSTALLER_BYTES, room);
    // The time-out bounds each wait for data; a large release on a slow line may take long
    // in all, but not for ever.
    get.total_timeout = DOWNLOAD_DEADLINE;
    get.download_to = part;
    // Releases may be served from another host; the digest checks what arrives.
    get.cross_origin = net::Request::CrossOrigin::follow_bare;
    get.on_download_progress = [&request](std::uint64_t downloaded, std::uint64_t total) {
        if (!request.progress)
            return;
        // An exception from the caller's callback stops here, so a fault in showing progress does
        // not end the transfer.
        try {
            request.progress(downloaded, total);
        } catch (const std::exception& e) {
            updater_log()->debug("Progress callback failed: {}", log::describe(e));
        } catch (...) {
            updater_log()->debug("Progress callback failed");
        }
    };
    const net::Result result = net::perform(get);
    std::string error = transfer_error(result);
    // The text is replaced only when free space set the lower limit; at the fixed limit the
    // transfer's own message stands. The test relies on the opening words of that message.
    if (!error.empty() && get.max_download < MAX_INSTALLER_BYTES &&
        error.starts_with("The download is larger"))
        error = "Not enough free space in " + target.parent_path().string() +
                " for the installer (" + std::to_string(room / (1024 * 1024)) +
                " MiB free); stopped the download";
    if (error.empty())
        error = verify_and_place(part, target, request.expected_sha256);
    // The target is removed too, even one that was there before the call. The folder comes last
    // because remove() deletes a directory only when it is empty.
    if (!error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        std::filesystem::remove(target, ignored);
        if (own_folder)
            std::filesystem::remove(*own_folder, ignored);
        return {{}, error};
    }
    std::error_code ignored;
    updater_log()->info("Installer downloaded ({} bytes): {}",
                        std::filesystem::file_size(target, ignored), target.string());
    return {target, {}};
}

} // namespace glimbrel::update
