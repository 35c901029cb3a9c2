// The signed-in account: its record, its usage, sign-out.
#include "account/auth_client.h"
#include "account/service_call.h"

#include "net/json_body.h"
#include "net/transfer.h"

namespace glimbrel::account {

using namespace std::chrono_literals;

std::optional<Record> fetch_me() {
    const auto token = load_token();
    if (!token)
        return std::nullopt;
    auto request = service_request("GET", "/api/auth/me", 10s);
    add_bearer(request, *token);
    const auto result = net::perform(request);
    if (result.failure)
        return load_account(); // offline: the user stays visible
    if (result.status == 401) {
        clear_token();
        clear_account();
        return std::nullopt;
    }
    if (result.status != 200)
        return std::nullopt;
    const auto body = net::parse_json(result);
    if (!body || !body->is_object())
        return load_account();
    if (!body->contains("user") || (*body)["user"].is_null())
        return std::nullopt;
    return (*body)["user"];
}

std::optional<Record> fetch_usage() {
    const auto token = load_token();
    if (!token)
        return std::nullopt;
    auto request = service_request("GET", "/api/user/usage", 10s);
    add_bearer(request, *token);
    const auto result = net::perform(request);
    if (result.failure || result.status != 200)
        return std::nullopt;
    return net::parse_json(result);
}

void logout() {
    if (const auto token = load_token()) {
        auto request = service_request("POST", "/api/auth/logout", 5s);
        add_bearer(request, *token);
        net::perform(request); // the local sign-out happens whatever the service says
    }
    clear_token();
    clear_account();
}

bool is_logged_in() {
    return load_token().has_value();
}

std::optional<Record> refresh_account_cache() {
    auto record = fetch_me();
    if (record)
        save_account(*record);
    return record;
}

} // namespace glimbrel::account
