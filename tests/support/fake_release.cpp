// Stands in for a new release: records how it was started, as one JSON line appended to the
// file named by GLIMBREL_FAKE_RELEASE_LOG. With GLIMBREL_FAKE_RELEASE_GATE set it first
// waits until that file exists, so a test can show that its starter did not wait for it.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (const char* gate = std::getenv("GLIMBREL_FAKE_RELEASE_GATE"))
        while (!std::filesystem::exists(gate))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    nlohmann::json record;
    record["program"] = argv[0];
    record["arguments"] = std::vector<std::string>(argv + 1, argv + argc);
    record["pid"] = getpid();
    record["parent"] = getppid();
    record["session"] = getsid(0);
    for (const int fd : {0, 1, 2}) {
        std::error_code error;
        record["std"].push_back(
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string());
    }
    record["inherited"] = nlohmann::json::array();
    for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            record["inherited"].push_back(fd);
    const char* log = std::getenv("GLIMBREL_FAKE_RELEASE_LOG");
    if (!log)
        return 2;
    std::ofstream(log, std::ios::app) << record.dump() << "\n";
    return 0;
}
