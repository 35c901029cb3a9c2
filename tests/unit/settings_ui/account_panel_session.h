// A fresh profile, the service stand-in the program's base URL points at, and ways to be
// signed in or out before a panel opens. Made once per test program: the base URL is read
// once per process.
#pragma once

#include "account/account_cache.h"
#include "account/token_store.h"
#include "self_host_stand_in.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QString>

#include <cstdlib>

struct AccountPanelSession {
    glimbrel::test::TestProfile profile;
    glimbrel::test::ServiceStandIn service;

    AccountPanelSession() { setenv("GLIMBREL_API_BASE", service.base_url().c_str(), 1); }

    void sign_out() {
        service.reset();
        glimbrel::account::clear_token();
        glimbrel::account::clear_account();
    }

    // A token the stand-in accepts, stored as a sign-in would; gives it.
    std::string sign_in() {
        sign_out();
        const std::string token = service.issue_token();
        glimbrel::account::save_token(token);
        return token;
    }

    // The account the stand-in reports from now on, with `tier` (none when empty).
    static nlohmann::json account(const std::string& tier) {
        nlohmann::json user = {{"email", "user@example.com"},
                               {"display_name", "Test User"},
                               {"username", "tester"}};
        if (!tier.empty())
            user["tier"] = tier;
        return user;
    }

    void answer_me(const nlohmann::json& user, int times = 1) {
        auto answers = nlohmann::json::array();
        for (int i = 0; i < times; ++i)
            answers.push_back({{"status", 200}, {"body", nlohmann::json{{"user", user}}.dump()}});
        service.script("/api/auth/me", answers);
    }

    void answer_usage(const nlohmann::json& usage) {
        service.script("/api/user/usage",
                       nlohmann::json::array({{{"status", 200}, {"body", usage.dump()}}}));
    }

    std::size_t sent(const std::string& path) const { return service.requests(path).size(); }
};

inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}
