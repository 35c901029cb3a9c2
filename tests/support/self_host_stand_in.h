// What the service stand-in offers for signing in by device code and for self-hosting,
// scripted through ServiceStandIn (tests/fixtures/service/dashboard_endpoints.cpp serves
// the package and the dashboard).
#pragma once

#include "service_stand_in.h"

#include <nlohmann/json.hpp>

#include <string>

namespace glimbrel::test {

// The one key the stand-in's dashboard accepts.
inline constexpr const char* DASHBOARD_KEY = "dashboard-key-0042";
// The version its health endpoint reports, with "storage_mb" 12.5.
inline constexpr const char* DASHBOARD_VERSION = "1.4.2";

// Where the stand-in's dashboard is deployed.
inline std::string dashboard_url(const ServiceStandIn& service) {
    return service.base_url() + "/dashboard";
}

// The device code is approved in the browser after `pending` polls were told to wait; the
// token answer names the account. Gives the token, which the stand-in accepts from then on.
inline std::string approve_device_after(ServiceStandIn& service, int pending,
                                        const nlohmann::json& user) {
    const std::string token = service.issue_token();
    auto answers = nlohmann::json::array();
    for (int i = 0; i < pending; ++i)
        answers.push_back({{"status", 400}, {"body", R"({"error":"authorization_pending"})"}});
    answers.push_back({{"status", 200},
                       {"body", nlohmann::json{{"access_token", token}, {"user", user}}.dump()}});
    service.script("/api/auth/device/token", answers);
    return token;
}

// The device poll ends with `error` ("access_denied", "expired_token").
inline void end_device_flow_with(ServiceStandIn& service, const std::string& error) {
    service.script("/api/auth/device/token",
                   nlohmann::json::array(
                       {{{"status", 400}, {"body", nlohmann::json{{"error", error}}.dump()}}}));
}

} // namespace glimbrel::test
