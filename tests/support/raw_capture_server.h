// A bare HTTP server on 127.0.0.1 that keeps the exact bytes of every request it receives
// (header block and body) and gives one fixed answer to each. For checks of what goes out
// on the wire that a real server library would normalise: empty headers, curl's defaults.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimbrel::test {

class RawCaptureServer {
  public:
    // `answer` is sent as it stands after each request; the connection then closes.
    explicit RawCaptureServer(std::string answer);
    ~RawCaptureServer();

    // A complete "200 OK" answer carrying `body` with the given Content-Type.
    static std::string json_answer(const std::string& body,
                                   const std::string& content_type = "application/json");

    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string base_url() const;
    // The header blocks received so far (request line and header lines, each ending in
    // CRLF, without the blank line), oldest first.
    std::vector<std::string> header_blocks() const;

  private:
    void serve();
    void handle(int client);

    const std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> headers_;
    std::thread thread_;
};

} // namespace glimbrel::test
