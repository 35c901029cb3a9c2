/*
 * Answers HTTP requests on a loopback port in one chosen way, from a plain reply to stalled,
 * trickling, cut-off or oversized ones. One thread accepts, and each connection gets its own
 * thread running serve(), which copies the behaviour when it begins; set() therefore changes later
 * connections, not those already being served. The threads share the stopping_ flag and look at it
 * between short polls, which lets the destructor join them all.
 */
#include "fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace glimbrel::test {
namespace {

// Bounds how long a waiting thread takes to notice stopping_.
constexpr int POLL_MS = 50;

const char* reason_of(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// The fields go in another order than the parameters: content type before body. The last one, the
// byte count, matters to huge() alone.
FaultServer::Behaviour FaultServer::reply(int status, std::string body, std::string content_type) {
    return {Mode::reply, status, std::move(content_type), std::move(body), 0};
}
FaultServer::Behaviour FaultServer::stall() {
    return {Mode::stall, 200, "", "", 0};
}
FaultServer::Behaviour FaultServer::drip() {
    return {Mode::drip, 200, "application/json", "{\"url\": \"https://x.test/a.png\"}", 0};
}
FaultServer::Behaviour FaultServer::reset() {
    return {Mode::reset, 200, "application/json", std::string(64 * 1024, ' '), 0};
}
FaultServer::Behaviour FaultServer::huge(std::size_t bytes, std::string content_type) {
    return {Mode::huge, 500, std::move(content_type), "<p>error page</p>\n", bytes};
}

// With depth 2, prefix {"a": and suffix } the result is {"a":[[]]}.
std::string FaultServer::deep_json(std::size_t depth, const std::string& prefix,
                                   const std::string& suffix) {
    return prefix + std::string(depth, '[') + std::string(depth, ']') + suffix;
}

FaultServer::FaultServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one and getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("fault server cannot listen: ") +
                                 std::strerror(errno));
    port_ = ntohs(address.sin_port);
    // Set before the acceptor starts, so no connection can find it unset.
    behaviour_ = reply(200, "{}");
    acceptor_ = std::thread([this] { accept_loop(); });
}

FaultServer::~FaultServer() {
    stopping_ = true;
    // The acceptor goes first: once it has ended, nothing adds to connections_ while the loop
    // joins them. The listener is closed last because the acceptor polls it.
    acceptor_.join();
    for (auto& connection : connections_)
        connection.join();
    ::close(listener_);
}

void FaultServer::set(Behaviour behaviour) {
    std::lock_guard guard(lock_);
    behaviour_ = std::move(behaviour);
}

FaultServer::Behaviour FaultServer::behaviour() const {
    std::lock_guard guard(lock_);
    return behaviour_;
}

std::string FaultServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FaultServer::accept_loop() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, POLL_MS) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            connections_.emplace_back([this, client] { serve(client); });
    }
}

void FaultServer::serve(int client) {
    // Waits until `client` can be read (or written), giving up when the server stops.
    const auto wait_for = [&](short events) {
        while (!stopping_) {
            pollfd ready{client, events, 0};
            const int n = ::poll(&ready, 1, POLL_MS);
            // A hang-up alone still counts as ready, leaving the following recv or send to report
            // the end.
            if (n > 0)
                return (ready.revents & (POLLERR | POLLNVAL)) == 0;
            if (n < 0)
                return false;
        }
        return false;
    };
    const auto send_all = [&](const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            if (!wait_for(POLLOUT))
                return false;
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n =
                ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    const Behaviour how = behaviour();
    // Decided before any read, so a stalled request is not counted in requests_.
    if (how.mode == Mode::stall) {
        wait_for(0); // until the server stops
        ::close(client);
        return;
    }

    std::string request;
    std::size_t header_end = std::string::npos;
    std::size_t wanted = 0;
    char buffer[16384];
    // The blank line takes 4 bytes: with header_end at 120 and a Content-Length of 30, reading
    // goes on until 154 bytes are there.
    while (header_end == std::string::npos || request.size() < header_end + 4 + wanted) {
        if (!wait_for(POLLIN)) {
            ::close(client);
            return;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(client);
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
        // Searches everything received so far, so a blank line split between two reads is still
        // found.
        if (header_end == std::string::npos &&
            (header_end = request.find("\r\n\r\n")) != std::string::npos) {
            for (const char* name : {"Content-Length:", "content-length:"})
                if (const auto at = request.find(name); at != std::string::npos && at < header_end)
                    wanted = std::strtoull(request.c_str() + at + std::strlen(name), nullptr, 10);
        }
    }
    // Counted once the request is complete and before the answer, so a client holding its answer
    // is already in the count.
    ++requests_;

    // `length` is what the client is told, which drip and reset deliberately do not deliver.
    const auto headers = [&](std::size_t length) {
        std::string text = "HTTP/1.1 " + std::to_string(how.status) + " " + reason_of(how.status) +
                           "\r\nContent-Length: " + std::to_string(length) +
                           "\r\nConnection: close\r\n";
        if (!how.content_type.empty())
            text += "Content-Type: " + how.content_type + "\r\n";
        return text + "\r\n";
    };
    switch (how.mode) {
    case Mode::reply:
        send_all(headers(how.body.size()) + how.body);
        break;
    case Mode::drip:
        // One byte every 500 ms towards a promised million: data keeps arriving, but the body
        // would take days to complete.
        if (send_all(headers(1000000)))
            for (std::size_t i = 0; !stopping_; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (!send_all(std::string(1, how.body[i % how.body.size()])))
                    break;
            }
        break;
    case Mode::reset: {
        // Promises 131072 bytes and sends 65536, so the client is still reading when the
        // connection breaks.
        send_all(headers(how.body.size() * 2) + how.body);
        // Lingering for zero seconds makes close() send a reset instead of an orderly end.
        const linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    case Mode::huge: {
        std::string chunk;
        // Whole copies of the 18-byte body make a chunk of 262152 bytes, so large answers need few
        // sends.
        while (chunk.size() < 256 * 1024)
            chunk += how.body;
        bool open = send_all(headers(how.huge_bytes));
        // The last chunk is trimmed to the promised length: 300000 bytes go out as 262152 and then
        // 37848. A client that hangs up ends the loop early.
        for (std::size_t sent = 0; open && sent < how.huge_bytes; sent += chunk.size())
            open = send_all(chunk.substr(0, std::min(chunk.size(), how.huge_bytes - sent)));
        break;
    }
    case Mode::stall:
        break;
    }
    ::close(client);
}

} // namespace glimbrel::test
