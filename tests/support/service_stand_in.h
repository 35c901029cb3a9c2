// Starts the stand-in for the maker's web service (tests/fixtures/service) on 127.0.0.1
// with a free port, steers it and reads what it received. Stopped when destroyed.
// It knows one account: "user@example.com" with the password "correct horse".
#pragma once

#include <nlohmann/json.hpp>

#include <QProcess>

#include <filesystem>
#include <memory>
#include <string>

namespace glimbrel::test {

class ServiceStandIn {
  public:
    struct Options {
        std::filesystem::path cert; // PEM server certificate and key: HTTPS when set
        std::filesystem::path key;
        std::filesystem::path ca;              // the certificate's issuer, for the control calls
        std::optional<std::string> upload_key; // the X-Upload-Key required; any or none when unset
        std::optional<int> port;               // a free one when unset
        std::optional<int> device_interval;    // seconds between device-code polls; 5 when unset
    };

    // Throws std::runtime_error when the server does not come up.
    explicit ServiceStandIn(Options options = {});
    ~ServiceStandIn();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https for a TLS stand-in).
    std::string base_url() const;
    std::filesystem::path files_dir() const { return files_dir_; }

    // Stops it (the port then refuses connections) and starts it again on the same port.
    // Tokens and scripts do not survive a restart.
    void stop();
    void start();

    // Queues one answer per entry for the next requests to `path`. Keys of an answer:
    // "status", "body", "content_type" (default "application/json"; "" sends none),
    // "delay_ms", "drop" (close the connection mid-answer), "endless" (a 200 repeating
    // "body" without end); without "status", "drop" or "endless" the endpoint
    // answers as usual after the delay.
    void script(const std::string& path, const nlohmann::json& answers);
    // Requests received at `path` (all when empty), oldest first: "method", "path",
    // "headers", "body", "files" [{"field", "filename", "content_type", "size"}], "fields".
    nlohmann::json requests(const std::string& path = {}) const;
    // The manifest GET /api/releases/latest serves from now on (404 until one is set).
    void set_release(const nlohmann::json& manifest);
    // Serves `bytes` at GET /download/<name>; gives that address. The download's query
    // parameters shape the answer: see tests/fixtures/service/release_endpoints.cpp.
    std::string publish_download(const std::string& name, const std::string& bytes);
    // A token the stand-in accepts as signed in.
    std::string issue_token();
    // Forgets scripts, received requests, tokens and the release manifest.
    void reset();

  private:
    nlohmann::json call(const std::string& method, const std::string& path,
                        const std::string& body = {}) const;

    Options options_;
    std::filesystem::path files_dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

} // namespace glimbrel::test
