// What every backend does around its own work: time it on a monotonic clock from entry,
// and turn every failure into a result instead of letting it escape.
#pragma once

#include "upload/upload_result.h"

#include <chrono>
#include <exception>
#include <new>

namespace glimbrel::upload {

template <typename Body> UploadResult timed_upload(Body&& body) noexcept {
    const auto started = std::chrono::steady_clock::now();
    UploadResult result;
    try {
        result = body();
    } catch (const std::bad_alloc&) {
        result = upload_failed("Out of memory");
    } catch (const std::exception& e) {
        result = upload_failed(e.what());
    } catch (...) {
        result = upload_failed("Unknown error");
    }
    result.elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    return result;
}

} // namespace glimbrel::upload
