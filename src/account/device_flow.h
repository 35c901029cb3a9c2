// Sign-in by device code: the user confirms a short code in the browser while this side
// polls the service. One object serves one attempt.
#pragma once

#include "account/account_cache.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace glimbrel::account {

class DeviceFlowError : public std::runtime_error {
  public:
    enum class Kind {
        denied,    // the user refused in the browser
        timed_out, // expired, waited too long, or canceled: `what()` tells which
        failed,    // anything else
    };
    DeviceFlowError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind(kind) {}
    Kind kind;
};

// What the service's device-code answer says about one attempt.
struct DeviceCode {
    std::string device_code;
    std::string user_code;
    std::string verification_uri;
    std::string verification_uri_complete;
    int interval = 5;     // seconds between polls
    int expires_in = 600; // seconds the code lives
};

class DeviceFlow : public DeviceCode {
  public:
    using Clock = std::chrono::steady_clock;
    // How the flow tells time, waits and opens a link; tests replace them.
    struct Environment {
        std::function<Clock::time_point()> now;
        std::function<void(std::chrono::seconds)> sleep;
        std::function<bool(const std::string& url)> open_url;
    };

    DeviceFlow();
    explicit DeviceFlow(Environment environment);

    // Asks for a code; gives the raw answer and fills the fields. Throws DeviceFlowError
    // (failed).
    Record start();
    // Opens `verification_uri_complete` in the default browser. False when nothing took it.
    bool open_browser() const;
    // Polls until the user decides; gives the token answer ("access_token", "user").
    // `timeout_s` defaults to `expires_in`; `should_cancel` is asked before every attempt.
    // Throws DeviceFlowError.
    Record poll(std::optional<int> timeout_s = std::nullopt,
                const std::function<bool()>& should_cancel = {});

  private:
    Environment environment_;
};

} // namespace glimbrel::account
