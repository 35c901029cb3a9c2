/*
 * Signs in by device code in two blocking steps: start() fetches a code and copies it into the
 * inherited fields, then poll() asks for the token until the service decides or time runs out.
 * open_browser() and poll() read those fields, so start() has to succeed first. Clock, waiting and
 * link opening go through the environment, so the loop can run without real time passing.
 */
#include "account/device_flow.h"
#include "account/service_call.h"
#include "account/service_replies.h"

#include "net/json_body.h"
#include "net/transfer.h"
#include "platform/shell.h"

#include <thread>

namespace glimbrel::account {
namespace {

using namespace std::chrono_literals;
using Kind = DeviceFlowError::Kind;

constexpr int MIN_INTERVAL_S = 3;
constexpr int SLOW_DOWN_S = 2;

} // namespace

DeviceFlow::DeviceFlow()
    : DeviceFlow(Environment{[] { return Clock::now(); },
                             [](std::chrono::seconds s) { std::this_thread::sleep_for(s); },
                             platform::open_url}) {}

DeviceFlow::DeviceFlow(Environment environment) : environment_(std::move(environment)) {}

Record DeviceFlow::start() {
    DeviceCodeReply reply =
        read_device_code_reply(net::perform(service_request("POST", "/api/auth/device/code", 10s)));
    // Replaces only the inherited part, leaving the environment alone. The reader throws before
    // this on a bad answer, so the fields are never half filled.
    static_cast<DeviceCode&>(*this) = std::move(reply.code);
    return std::move(reply.body);
}

bool DeviceFlow::open_browser() const {
    return environment_.open_url(verification_uri_complete);
}

Record DeviceFlow::poll(std::optional<int> timeout_s, const std::function<bool()>& should_cancel) {
    const auto deadline = environment_.now() + std::chrono::seconds(timeout_s.value_or(expires_in));
    // An interval of 0 still waits 3 seconds. From the default 5, one slow_down makes the later
    // waits 7 seconds and a second makes them 9.
    int wait_s = std::max(interval, MIN_INTERVAL_S);
    while (environment_.now() < deadline) {
        if (should_cancel && should_cancel())
            throw DeviceFlowError(Kind::timed_out, "canceled");
        auto request = service_request("POST", "/api/auth/device/token", 10s);
        net::set_json_body(request, {{"device_code", device_code}});
        // Network trouble and unreadable answers are retried until the deadline.
        const DevicePoll answer = read_device_token_reply(net::perform(request));
        if (answer.step == DevicePoll::Step::done)
            return answer.body;
        if (answer.step == DevicePoll::Step::slow_down)
            wait_s += SLOW_DOWN_S;
        // A cancel during this wait is noticed at the top of the loop, before another request goes
        // out.
        environment_.sleep(std::chrono::seconds(wait_s));
    }
    throw DeviceFlowError(Kind::timed_out, "Device authorization timed out");
}

} // namespace glimbrel::account
