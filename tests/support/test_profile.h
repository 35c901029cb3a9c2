// A fresh, empty per-user profile for one test: APPDATA points into a new folder, and so
// do the XDG desktop and download folders. Restores nothing: each test is its own process.
#pragma once

#include <filesystem>

namespace glimbrel::test {

class TestProfile {
  public:
    TestProfile();
    const std::filesystem::path& root() const { return root_; }
    // The per-user folder the program will use (it need not exist yet).
    std::filesystem::path user_dir() const { return root_ / "AppData" / "Glimbrel"; }
    std::filesystem::path desktop() const { return root_ / "Desktop"; }

  private:
    std::filesystem::path root_;
};

// A folder under the test's scratch space (GLIMBREL_TEST_TMP), emptied first.
std::filesystem::path scratch_dir(const std::string& name);

} // namespace glimbrel::test
