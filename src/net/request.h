// One request to a server over HTTP(S), FTP(S) or S3, as `perform` (transfer.h) sends it.
// Plain values only: the transport library stays behind transfer.cpp.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glimbrel::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Service and upload replies are a few KiB of JSON or a short page; 4 MiB leaves room for
// any sane one and keeps a hostile endless reply from filling memory.
inline constexpr std::size_t MAX_REPLY_BODY = 4 * 1024 * 1024;

// One part of a multipart/form-data body: a text field, or a file when `file_name` is set.
struct FormPart {
    std::string name;
    std::string data;
    std::string file_name;
    std::string content_type; // file parts only; empty lets the library choose
};

struct Request {
    Request() = default;
    Request(std::string verb, std::string address)
        : method(std::move(verb)), url(std::move(address)) {}

    std::string method = "GET"; // any HTTP verb; ignored for FTP
    std::string url;
    Headers headers; // sent in this order; an empty value sends the header empty

    // At most one of the three bodies is used, in this order of precedence.
    std::vector<FormPart> form;        // multipart/form-data
    std::optional<std::string> body;   // sent as given (set a Content-Type header yourself)
    std::optional<std::string> upload; // streamed from memory: PUT for HTTP, STOR for FTP

    // Bound the connection set-up (TCP and TLS handshake) and every wait for data: a
    // transfer that moves nothing for `data_timeout` ends as a time-out.
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::seconds data_timeout{30};
    // The whole exchange, first byte to last: a server that keeps a trickle of data coming
    // cannot hold the call open past it. Ends as a time-out saying "timed out". Uploads take
    // `upload_deadline` (below); a large download sets one that fits its size.
    std::chrono::milliseconds total_timeout{std::chrono::minutes(5)};

    // An answer body kept in memory (every body except a download's) larger than this ends
    // the transfer as a protocol failure.
    std::size_t max_body = MAX_REPLY_BODY;

    // The body of a successful answer (status below 400) is written to this file in
    // 64 KiB chunks instead of `Result::body`; an error answer's body stays in memory.
    std::optional<std::filesystem::path> download_to;
    // With `download_to`: called after each chunk is written, with the bytes written so far
    // and the answer's Content-Length (0 when it has none). It must not throw.
    std::function<void(std::uint64_t written, std::uint64_t total)> on_download_progress;

    // With `download_to`: a body larger than this (announced or received) ends the transfer
    // as a local failure before anything past it is written.
    std::uint64_t max_download = std::numeric_limits<std::uint64_t>::max();
    // A transfer that moves fewer than `bytes_per_second` on average over `over` fails as
    // too slow ("The server is too slow"), on top of the `data_timeout` silence rule.
    struct MinimumSpeed {
        long bytes_per_second = 0;
        std::chrono::seconds over{0};
    };
    std::optional<MinimumSpeed> min_speed;
    // Read while the transfer runs; once it holds true the transfer ends as "Cancelled".
    std::shared_ptr<const std::atomic<bool>> cancel;

    bool follow_redirects = true; // http and https targets only
    // A redirect to another origin (scheme, host or port) is never followed with this
    // request's headers, log-in or body: it ends the call with a failure naming the target,
    // or, for calls that only fetch a public file, is followed as a bare GET.
    enum class CrossOrigin { refuse, follow_bare };
    CrossOrigin cross_origin = CrossOrigin::refuse;

    // Log-in for FTP, and the key id / secret for S3 signing.
    std::string username;
    std::string password;

    // FTP: explicit TLS on the control and the data connection (AUTH TLS, PBSZ 0, PROT P).
    bool require_tls = false;
    // FTP: commands sent after the log-in, before the transfer; a leading "*" makes the
    // server's refusal of that command harmless.
    std::vector<std::string> ftp_commands;
    // FTP: only log in and run `ftp_commands`, transfer nothing.
    bool no_transfer = false;

    // S3: sign with AWS signature version 4, e.g. "aws:amz:eu-west-1:s3".
    std::string aws_sigv4;

    // Called with the library's easy handle (a CURL*) after every option above is set, for
    // protocol options this record does not name. Never use it to weaken TLS verification.
    std::function<void(void* handle)> raw_options;

    // Sets every time-out to `seconds`, the way a single time-out value of a call reads: no
    // part of the call, nor the whole of it, takes longer.
    void set_timeout(std::chrono::seconds seconds) {
        connect_timeout = seconds;
        data_timeout = seconds;
        total_timeout = seconds;
    }
};

// The overall deadline for sending `bytes`: `base` plus the time they take at 32 KiB/s (a
// slow uplink still gets through), never more than 15 minutes.
inline std::chrono::milliseconds upload_deadline(std::size_t bytes, std::chrono::seconds base) {
    constexpr std::size_t SLOW_UPLINK_BYTES_PER_S = 32 * 1024;
    const auto sending = std::chrono::milliseconds(bytes * 1000 / SLOW_UPLINK_BYTES_PER_S);
    return std::min<std::chrono::milliseconds>(base + sending, std::chrono::minutes(15));
}

} // namespace glimbrel::net
