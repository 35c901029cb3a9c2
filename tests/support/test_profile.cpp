#include "test_profile.h"

#include <QByteArray>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace glimbrel::test {

std::filesystem::path scratch_dir(const std::string& name) {
    const char* base = std::getenv("GLIMBREL_TEST_TMP");
    // Without the variable, the process id keeps test programs running at the same time apart.
    std::filesystem::path dir = base ? std::filesystem::path(base)
                                     : std::filesystem::temp_directory_path() /
                                           ("glimbrel-test-" + std::to_string(getpid()));
    dir /= name;
    // Leftovers of an earlier run under the same name are removed, so a folder still in use must
    // not be asked for again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TestProfile::TestProfile() {
    static std::atomic<int> counter = 0;
    root_ = scratch_dir("profile-" + std::to_string(counter++));
    std::filesystem::create_directories(root_ / "AppData");
    std::filesystem::create_directories(desktop());
    std::filesystem::create_directories(root_ / "Downloads");
    std::filesystem::create_directories(root_ / "config");
    std::ofstream(root_ / "config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"" << desktop().string() << "\"\n"
        << "XDG_DOWNLOAD_DIR=\"" << (root_ / "Downloads").string() << "\"\n";
    qputenv("APPDATA", QByteArray((root_ / "AppData").c_str()));
    qputenv("XDG_CONFIG_HOME", QByteArray((root_ / "config").c_str()));
}

} // namespace glimbrel::test
