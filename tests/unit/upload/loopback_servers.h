// What the loopback server fixtures (tests/fixtures/<name>) say about the servers they
// started, and small helpers the upload tests share.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace glimbrel::test {

// build/test-servers/<name>/server.json; throws when the fixture did not run.
nlohmann::json loopback_server(const std::string& name);

// `entry` with the keys of the JSON object `changes` set, and those given as null removed.
nlohmann::ordered_json with_changes(nlohmann::ordered_json entry, const std::string& changes);

// Encoded image bytes: a small PNG (or JPEG for "jpg") with some detail in it.
std::string sample_image(const std::string& ext = "png");

std::string read_file(const std::filesystem::path& path);

// Runs a program with arguments, waits at most 60 s; gives its exit code and standard output.
struct ProgramRun {
    int exit_code = -1;
    std::string output;
    std::string errors;
};
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments);

// The local ports of the established TCP connections that process `pid` holds to
// 127.0.0.1:`port`, sorted.
std::vector<int> connections_of(int pid, int port);

// The processes that serve those connections at the server's end.
std::vector<int> server_ends_of(int pid, int port);

} // namespace glimbrel::test
