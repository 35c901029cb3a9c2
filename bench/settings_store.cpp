// Costs of the settings store with 20 servers that each hold a password, against the real
// keyring. Run inside the test session: scripts/test-session.sh build/bench/bench_settings_store
#include "core/credentials.h"
#include "core/settings.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Passes the run's index to the work so that each run can use a value of its own, and times only
// that call. Needs at least one run, since the middle element is read without a check: 21 runs
// give index 10, with ten times on either side, and a single run gives its own time.
double median_ms(int runs, const std::function<void(int)>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const auto root = std::filesystem::temp_directory_path() / "glimbrel-bench-settings";
    // A directory left by an interrupted run would otherwise carry its files into this one.
    std::filesystem::remove_all(root);
    setenv("APPDATA", root.c_str(), 1);
    QCoreApplication app(argc, argv);
    namespace settings = glimbrel::settings;
    constexpr int SERVERS = 20, RUNS = 21;

    const double read_ms = median_ms(RUNS, [](int) {
        glimbrel::core::read_credential(settings::CREDENTIAL_SERVICE, "bench:absent");
    });
    // The index makes each value differ from the one before, "value-0" up to "value-20", so no run
    // repeats the previous write.
    const double write_ms = median_ms(RUNS, [](int i) {
        glimbrel::core::write_credential(settings::CREDENTIAL_SERVICE, "bench:written",
                                         "value-" + std::to_string(i));
    });

    auto record = settings::load_settings();
    for (int i = 0; i < SERVERS; ++i) {
        settings::Record entry = {{"name", "Server"}, {"type", "sftp"}, {"host", "h.test"}};
        entry["password"] = "password-" + std::to_string(i);
        record["upload_servers"].push_back(entry);
        record["upload_servers"].back()["id"] = "bench" + std::to_string(1000 + i);
    }
    // Timed once, because the passwords are new only to the first save; the load and the unchanged
    // save below rely on it having run.
    const double first_save_ms = median_ms(1, [&](int) { settings::save_settings(record); });
    const double load_ms = median_ms(RUNS, [](int) { settings::load_settings(); });
    const double save_ms = median_ms(RUNS, [&](int) { settings::save_settings(record); });
    // The record is captured by reference, so each run changes the second server's password again,
    // "changed-0" to "changed-20", while the other 19 stay as saved. It comes last so that the
    // unchanged save is timed on an untouched record.
    const double changed_ms = median_ms(RUNS, [&](int i) {
        record["upload_servers"][1]["password"] = "changed-" + std::to_string(i);
        settings::save_settings(record);
    });

    std::printf("credential read (absent)            %8.2f ms\n", read_ms);
    std::printf("credential write                    %8.2f ms\n", write_ms);
    std::printf("first save, %d new passwords        %8.2f ms\n", SERVERS, first_save_ms);
    std::printf("load, %d servers (seen before)      %8.2f ms\n", SERVERS, load_ms);
    std::printf("save, nothing changed               %8.2f ms\n", save_ms);
    std::printf("save, one password changed          %8.2f ms\n", changed_ms);
    std::filesystem::remove_all(root);
    return 0;
}
