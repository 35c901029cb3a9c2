// What a failed upload tells the user: what happened and what to do, in words, with the
// backend's own error (the server's reply included) kept whole as the technical detail.
#pragma once

#include <string>

namespace glimbrel::upload {

struct FailureText {
    // One or two sentences: what happened, what to do; the server's own words when it gave
    // any.
    std::string summary;
    // The backend's error as it came, for "Details" and the log.
    std::string detail;
};

FailureText explain_failure(const std::string& error);

} // namespace glimbrel::upload
