#include "account/device_flow.h"
#include "account/service_call.h"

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

std::string text_field(const Record& body, const char* key) {
    if (!body.contains(key) || !body[key].is_string())
        return {};
    return body[key].get<std::string>();
}

// A whole number from a number or a numeric text; `fallback` otherwise.
int whole_number(const Record& body, const char* key, int fallback) {
    if (!body.contains(key))
        return fallback;
    const auto& value = body[key];
    if (value.is_number())
        return static_cast<int>(value.get<double>());
    if (value.is_string()) {
        try {
            return std::stoi(value.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

} // namespace

DeviceFlow::DeviceFlow()
    : DeviceFlow(Environment{[] { return Clock::now(); },
                             [](std::chrono::seconds s) { std::this_thread::sleep_for(s); },
                             platform::open_url}) {}

DeviceFlow::DeviceFlow(Environment environment) : environment_(std::move(environment)) {}

Record DeviceFlow::start() {
    const auto result = net::perform(service_request("POST", "/api/auth/device/code", 10s));
    if (result.failure)
        throw DeviceFlowError(Kind::failed, result.failure->message);
    if (result.status >= 400)
        throw DeviceFlowError(Kind::failed, "HTTP " + std::to_string(result.status));
    const auto body = net::parse_json(result);
    if (!body || !body->is_object())
        throw DeviceFlowError(Kind::failed, "Unexpected server response");
    device_code = text_field(*body, "device_code");
    user_code = text_field(*body, "user_code");
    verification_uri = text_field(*body, "verification_uri");
    if (device_code.empty() || user_code.empty() || verification_uri.empty())
        throw DeviceFlowError(Kind::failed, "Incomplete device code response");
    verification_uri_complete = text_field(*body, "verification_uri_complete");
    if (verification_uri_complete.empty())
        verification_uri_complete = verification_uri;
    interval = whole_number(*body, "interval", 5);
    expires_in = whole_number(*body, "expires_in", 600);
    return *body;
}

bool DeviceFlow::open_browser() const {
    return environment_.open_url(verification_uri_complete);
}

Record DeviceFlow::poll(std::optional<int> timeout_s, const std::function<bool()>& should_cancel) {
    const auto deadline = environment_.now() + std::chrono::seconds(timeout_s.value_or(expires_in));
    int wait_s = std::max(interval, MIN_INTERVAL_S);
    while (environment_.now() < deadline) {
        if (should_cancel && should_cancel())
            throw DeviceFlowError(Kind::timed_out, "canceled");
        auto request = service_request("POST", "/api/auth/device/token", 10s);
        net::set_json_body(request, {{"device_code", device_code}});
        const auto result = net::perform(request);
        // Network trouble and unreadable answers are retried until the deadline.
        if (!result.failure) {
            const auto body = net::parse_json(result);
            if (result.status == 200 && body)
                return *body;
            if (result.status != 200) {
                std::string error;
                if (net::is_json_answer(result) && body && body->is_object())
                    error = text_field(*body, "error");
                if (error == "access_denied")
                    throw DeviceFlowError(Kind::denied, "Device authorization was denied");
                if (error == "expired_token")
                    throw DeviceFlowError(Kind::timed_out,
                                          "Device code expired. Please try again.");
                if (error == "slow_down" || error != "authorization_pending")
                    wait_s += SLOW_DOWN_S;
            }
        }
        environment_.sleep(std::chrono::seconds(wait_s));
    }
    throw DeviceFlowError(Kind::timed_out, "Device authorization timed out");
}

} // namespace glimbrel::account
