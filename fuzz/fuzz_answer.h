// The fuzz targets of replies: an input read as a server's answer.
#pragma once

#include "fuzz_support.h"

#include "net/result.h"

#include <string>

namespace glimbrel::fuzz {

// "STATUS CONTENT-TYPE\nBODY": the status line's number (0 for no answer at all: a
// connection failure; 1 for a time-out), the Content-Type header, then the body.
inline net::Result answer_of(std::string_view input) {
    net::Result result;
    const auto line_end = input.find('\n');
    const std::string_view first = input.substr(0, line_end);
    const std::string_view body =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
    long status = 0;
    std::size_t at = 0;
    for (; at < first.size() && at < 3 && first[at] >= '0' && first[at] <= '9'; ++at)
        status = status * 10 + (first[at] - '0');
    if (status < 100) {
        result.failure = net::Failure{
            status == 1 ? net::FailureKind::timeout : net::FailureKind::connection, "failed", 7};
        return result;
    }
    result.status = status;
    if (at < first.size())
        result.headers.emplace_back("Content-Type", std::string(first.substr(at + 1)));
    result.body = std::string(body);
    return result;
}

} // namespace glimbrel::fuzz
