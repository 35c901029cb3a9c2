// The outcome of one `perform` call: the answer as far as it came, and the failure if the
// exchange did not complete.
#pragma once

#include "net/request.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimbrel::net {

enum class FailureKind {
    timeout,    // connecting or a wait for data took longer than the request allows
    connection, // no connection: name not resolved, refused, reset, closed without an answer
    tls,        // the TLS handshake failed, the certificate was not trusted or names another host
    protocol,   // the server answered in a way that ends the transfer (FTP refusals, bad reply)
    local,      // a problem on this side: malformed URL or header, a file that cannot be written
};

struct Failure {
    FailureKind kind = FailureKind::connection;
    std::string message; // the library's own text, e.g. "Failed to connect to ... port 1: ..."
    int code = 0;        // the library's error number, for logs
};

struct Result {
    std::optional<Failure> failure;
    long status = 0;                      // HTTP status, or the last FTP reply code
    std::string reason;                   // HTTP reason phrase ("Not Found"); may be empty
    Headers headers;                      // of the final answer (after redirects)
    std::string body;                     // empty when the body went to `download_to`
    std::vector<std::string> reply_lines; // every header or FTP reply line, without CR LF

    bool ok() const { return !failure; }
    // The last value of the header `name` (case-insensitive), if the answer had one.
    std::optional<std::string> header(std::string_view name) const;
    // The Content-Type header, lower-cased; empty when absent.
    std::string content_type() const;
};

const char* describe(FailureKind kind);

// What a user is told of `failure` on a call to `url`: where the server could not be
// reached (its name not found, the connection refused, the secure connection failed),
// "Could not reach {host}: {reason}"; otherwise the library's own text.
std::string user_message(const Failure& failure, const std::string& url);

} // namespace glimbrel::net
