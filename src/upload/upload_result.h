// The outcome of one upload. Backends always return one; they never throw.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace glimbrel::upload {

struct UploadResult {
    bool success = false;
    std::string url;   // the public link; may be empty even on success
    std::string error; // on failure, one line for the user
    std::int64_t elapsed_ms = 0;
    // What the cloud service reports about the allowance, its suggested next step and the
    // account's plan (built-in entry only).
    nlohmann::json quota = nlohmann::json::object();
    std::optional<std::string> cta;
    std::optional<std::string> tier;
};

inline UploadResult upload_failed(std::string error) {
    UploadResult result;
    result.error = std::move(error);
    return result;
}

inline UploadResult upload_succeeded(std::string url) {
    UploadResult result;
    result.success = true;
    result.url = std::move(url);
    return result;
}

} // namespace glimbrel::upload
