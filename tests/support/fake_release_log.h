// Reads what the fake release (fake_release.cpp) recorded.
#pragma once

#include <nlohmann/json.hpp>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace glimbrel::test {

// The records of every start so far, oldest first.
inline std::vector<nlohmann::json> fake_release_runs(const std::filesystem::path& log) {
    std::vector<nlohmann::json> runs;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            if (auto run = nlohmann::json::parse(line, nullptr, false); !run.is_discarded())
                runs.push_back(std::move(run));
    return runs;
}

// Waits until the fake release has recorded `count` starts; gives the last.
inline nlohmann::json wait_for_fake_release(const std::filesystem::path& log, size_t count = 1) {
    for (int i = 0; i < 500 && fake_release_runs(log).size() < count; ++i)
        QTest::qWait(20);
    const auto runs = fake_release_runs(log);
    return runs.size() >= count ? runs.back() : nlohmann::json();
}

} // namespace glimbrel::test
