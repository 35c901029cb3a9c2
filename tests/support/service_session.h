// A fresh profile and a stand-in service that the program's service base URL points at.
// Made once per test program: the base URL is read once per process.
#pragma once

#include "account/account_cache.h"
#include "account/token_store.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QString>

#include <cstdlib>
#include <memory>

struct ServiceSession {
    glimbrel::test::TestProfile profile;
    glimbrel::test::ServiceStandIn service;

    explicit ServiceSession(glimbrel::test::ServiceStandIn::Options options = {})
        : service(std::move(options)) {
        qputenv("GLIMBREL_API_BASE", service.base_url().c_str());
    }

    // Forgets what the stand-in was told and received, and signs out locally.
    void start_signed_out() {
        service.reset();
        glimbrel::account::clear_token();
        glimbrel::account::clear_account();
    }

    // The requests received at `path`.
    nlohmann::json sent(const std::string& path) const { return service.requests(path); }
};

// A JSON value as text: strings without quotes, everything else as JSON.
inline QString text(const nlohmann::json& value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// The JSON body of a received request, keys in the order they were sent.
inline nlohmann::ordered_json body_of(const nlohmann::json& request) {
    return nlohmann::ordered_json::parse(request["body"].get<std::string>());
}

// Scripted answers for ServiceStandIn::script.
inline nlohmann::json json_answer(int status, const nlohmann::json& body) {
    return {{"status", status}, {"body", body.dump()}};
}
inline nlohmann::json text_answer(int status, const std::string& body,
                                  const std::string& content_type = "text/plain") {
    return {{"status", status}, {"body", body}, {"content_type", content_type}};
}
inline nlohmann::json dropped_answer() {
    return {{"drop", true}};
}
// A list of answers as text, for a test table's column.
template <typename... Answers> QString scripted(const Answers&... answers) {
    auto list = nlohmann::json::array();
    (list.push_back(answers), ...);
    return QString::fromStdString(list.dump());
}
