// A small disk of its own (a tmpfs mounted on a scratch folder, which needs root) that a
// test fills up, so that writes fail as they do on a full disk: a short write, or a flush
// that fails after every write went into the cache. Unmounted when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace glimbrel::test {

class FullDisk {
  public:
    // Mounts `size_kib` of tmpfs on `dir` (made if missing). `error()` says why it could not.
    explicit FullDisk(std::filesystem::path dir, int size_kib = 64);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Takes every free block with one file ("filler"): from now on a write of any size fails.
    void fill();
    // Gives the filler's blocks back.
    void make_room();

  private:
    std::filesystem::path dir_;
    std::string error_;
};

} // namespace glimbrel::test
