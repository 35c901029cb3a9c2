/*
 * Listens on a loopback port and answers each complete request with the same fixed bytes, keeping
 * its header block. The constructor opens the socket and starts one thread, which accepts a
 * connection, handles it and closes it before taking the next. That thread and the callers share
 * the list of header blocks under a mutex, and an atomic flag tells the thread to end.
 */
#include "raw_capture_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>
#include <strings.h>

namespace glimbrel::test {
namespace {

// The Content-Length of a header block, 0 when it has none.
std::size_t content_length(const std::string& block) {
    // The first CRLF ends the request line, so the search starts at the header after it. In "POST
    // / HTTP/1.1\r\nContent-Length: 5\r\n" that CRLF is at 15, the header text runs from 17 to 34,
    // and stoul skips the space in " 5".
    std::size_t line = block.find("\r\n");
    while (line != std::string::npos && line + 2 < block.size()) {
        const std::size_t begin = line + 2;
        line = block.find("\r\n", begin);
        const std::string text = block.substr(begin, line - begin);
        constexpr const char* NAME = "content-length:";
        if (text.size() > 15 && strncasecmp(text.c_str(), NAME, 15) == 0)
            return std::stoul(text.substr(15));
    }
    return 0;
}

} // namespace

RawCaptureServer::RawCaptureServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address has port 0, so bind picks a free port and getsockname reads back which one.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("raw capture server: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawCaptureServer::~RawCaptureServer() {
    // The thread must have ended before the listener is closed, since it polls that descriptor.
    stopping_ = true;
    thread_.join();
    close(listener_);
}

std::string RawCaptureServer::json_answer(const std::string& body,
                                          const std::string& content_type) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

std::string RawCaptureServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> RawCaptureServer::header_blocks() const {
    std::lock_guard lock(mutex_);
    return headers_;
}

void RawCaptureServer::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The wait is short so that the loop looks at the stop flag again even when no client
        // comes.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        if (const int client = accept(listener_, nullptr, nullptr); client >= 0) {
            handle(client);
            close(client);
        }
    }
}

// Reads one request to the end of its body (a client waiting for "100 Continue" sends the
// body after its own pause), keeps its header block and answers.
void RawCaptureServer::handle(int client) {
    std::string received;
    char buffer[65536];
    std::size_t end = std::string::npos;
    std::size_t wanted = 0;
    for (;;) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 5000) <= 0)
            return;
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(n));
        // The body may arrive with the headers or later, so the target is a total size: with the
        // blank line found at 34 and a length of 5, it is 34 + 4 + 5 = 43 bytes.
        if (end == std::string::npos && (end = received.find("\r\n\r\n")) != std::string::npos)
            wanted = end + 4 + content_length(received.substr(0, end + 2));
        if (end != std::string::npos && received.size() >= wanted)
            break;
    }
    {
        // Stored before the answer goes out, so a client that has its answer finds its own request
        // in header_blocks(). A request cut short or silent for five seconds is not stored.
        std::lock_guard lock(mutex_);
        headers_.push_back(received.substr(0, end + 2));
    }
    // One write may take part of the answer, so the loop goes on from what was sent.
    for (std::size_t sent = 0; sent < answer_.size();) {
        const ssize_t n = write(client, answer_.data() + sent, answer_.size() - sent);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace glimbrel::test
