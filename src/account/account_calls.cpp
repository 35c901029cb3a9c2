// The signed-in account: its record, its usage, sign-out.
#include "account/auth_client.h"
#include "account/service_call.h"
#include "account/service_replies.h"

#include "net/transfer.h"

namespace glimbrel::account {

namespace {

using namespace std::chrono_literals;

// GET `path` with the stored token; nothing, without a call, when signed out.
std::optional<net::Result> signed_in_get(const std::string& path) {
    const auto token = load_token();
    if (!token)
        return std::nullopt;
    auto request = service_request("GET", path, 10s);
    add_bearer(request, *token);
    return net::perform(request);
}

} // namespace

std::optional<Record> fetch_me() {
    const auto answer = signed_in_get("/api/auth/me");
    if (!answer)
        return std::nullopt;
    MeReply reply = read_me_reply(*answer);
    switch (reply.kind) {
    case MeReply::Kind::user:
        return std::move(reply.user);
    case MeReply::Kind::unreachable:
        return load_account(); // offline: the user stays visible
    case MeReply::Kind::signed_out:
        clear_token();
        clear_account();
        break;
    case MeReply::Kind::none:
        break;
    }
    return std::nullopt;
}

std::optional<Record> fetch_usage() {
    const auto result = signed_in_get("/api/user/usage");
    return result ? read_usage_reply(*result) : std::nullopt;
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
