// A hostile HTTP server on 127.0.0.1 with a free port, for the tests of answers that go
// wrong: it reads each request whole (headers and Content-Length body), then misbehaves as
// told. Runs in threads of the test process; stopped, with every connection, when destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimbrel::test {

class FaultServer {
  public:
    enum class Mode {
        reply, // the status, content type and body as given
        stall, // accept, then read and send nothing
        drip,  // headers announcing a long body, then 2 bytes a second of `body`
        reset, // headers announcing twice the body, half of it, then a TCP reset
        huge,  // headers, then `huge_bytes` of `body` repeated, as fast as the peer reads
    };
    struct Behaviour {
        Mode mode = Mode::reply;
        int status = 200;
        std::string content_type = "application/json"; // empty sends none
        std::string body;
        std::size_t huge_bytes = 0;
    };

    static Behaviour reply(int status, std::string body,
                           std::string content_type = "application/json");
    static Behaviour stall();
    static Behaviour drip();
    static Behaviour reset();
    static Behaviour huge(std::size_t bytes, std::string content_type = "text/html");

    // `prefix`, `depth` opening brackets, as many closing ones, `suffix`: JSON nested
    // `depth` levels deep, e.g. deep_json(100000, "{\"url\": ", "}").
    static std::string deep_json(std::size_t depth, const std::string& prefix = "",
                                 const std::string& suffix = "");

    FaultServer(); // throws std::runtime_error when it cannot listen
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // How every following request is answered (a plain 200 "{}" at first).
    void set(Behaviour behaviour);
    int port() const { return port_; }
    std::string base_url() const; // "http://127.0.0.1:<port>"
    int requests() const { return requests_; }

  private:
    void accept_loop();
    void serve(int client);
    Behaviour behaviour() const;

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex lock_;
    Behaviour behaviour_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace glimbrel::test
