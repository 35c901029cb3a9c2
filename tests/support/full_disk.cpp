/*
 * Mounts a small tmpfs, fills it with one file and frees it again by removing that file. The error
 * text doubles as the mounted flag.
 */
#include "full_disk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace glimbrel::test {

FullDisk::FullDisk(std::filesystem::path dir, int size_kib) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_);
    const std::string options = "size=" + std::to_string(size_kib) + "k,mode=0700";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        error_ = "cannot mount a tmpfs on " + dir_.string() + ": " + std::strerror(errno);
}

FullDisk::~FullDisk() {
    // Detaching works even while files on the disk are still open.
    if (mounted())
        ::umount2(dir_.c_str(), MNT_DETACH);
}

void FullDisk::fill() {
    const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const char block[512] = {};
    // Ends only when a write is refused, so the disk must be mounted.
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
}

void FullDisk::make_room() {
    std::filesystem::remove(dir_ / "filler");
}

} // namespace glimbrel::test
