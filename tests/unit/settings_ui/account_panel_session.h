// The account tests' session (a fresh profile and the stand-in the base URL points at), with
// ways to be signed in and to shape the account and usage the stand-in reports.
#pragma once

#include "self_host_stand_in.h"
#include "service_session.h"

struct AccountPanelSession : ServiceSession {
    using ServiceSession::ServiceSession;

    // A token the stand-in accepts, stored as a sign-in would; gives it.
    std::string sign_in() {
        start_signed_out();
        const std::string token = service.issue_token();
        glimbrel::account::save_token(token);
        return token;
    }

    // An account record with `tier` (none when empty).
    static nlohmann::json account(const std::string& tier) {
        nlohmann::json user = {
            {"email", "user@example.com"}, {"display_name", "Test User"}, {"username", "tester"}};
        if (!tier.empty())
            user["tier"] = tier;
        return user;
    }

    // The next `times` answers of the current-account call name `user`.
    void answer_me(const nlohmann::json& user, int times = 1) {
        auto answers = nlohmann::json::array();
        for (int i = 0; i < times; ++i)
            answers.push_back(json_answer(200, {{"user", user}}));
        service.script("/api/auth/me", answers);
    }

    void answer_usage(const nlohmann::json& usage) {
        service.script("/api/user/usage", nlohmann::json::array({json_answer(200, usage)}));
    }

    std::size_t count(const std::string& path) const { return sent(path).size(); }
};

inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}
