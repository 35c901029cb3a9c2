// Password sign-in.
#include "account/auth_client.h"
#include "account/service_call.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "net/json_body.h"
#include "net/transfer.h"

#include <QString>

namespace glimbrel::account {
namespace {

using namespace std::chrono_literals;

std::string normalised_email(const std::string& email) {
    return QString::fromStdString(email).trimmed().toLower().toStdString();
}

bool non_empty(const Record& body, const char* key) {
    if (!body.contains(key))
        return false;
    const auto& value = body[key];
    return !value.is_null() && !(value.is_string() && value.get<std::string>().empty()) &&
           !(value.is_object() && value.empty());
}

[[noreturn]] void fail_for_status(const net::Result& result) {
    const auto body = net::parse_json(result);
    std::string fallback = "HTTP " + std::to_string(result.status);
    if (body && body->is_object() && body->contains("error") && (*body)["error"].is_string())
        fallback = (*body)["error"].get<std::string>();
    const long status = result.status;
    if (status == 401)
        throw LoginError("Incorrect email or password.", "invalid_credentials");
    if (status == 429)
        throw LoginError("Too many attempts — please wait a minute and try again.", "rate_limited");
    if (status == 403)
        throw LoginError("Sign-in is not allowed from this app build. Please update Glimbrel.",
                         "forbidden");
    if (status >= 500 && status <= 599)
        throw LoginError("Glimbrel server is having trouble. Please try again in a minute.",
                         "server_error");
    throw LoginError(fallback, "unknown");
}

} // namespace

Record login_with_password(const std::string& email, const std::string& password,
                           const std::string& install_id, bool keep_signed_in) {
    const std::string address = normalised_email(email);
    if (address.empty() || address.find('@') == std::string::npos)
        throw LoginError("Enter a valid email address.", "invalid_email");
    if (password.empty())
        throw LoginError("Password is required.", "invalid_credentials");

    auto request = service_request("POST", "/api/auth/login", 15s);
    request.headers.emplace_back("Origin", api_base());
    Record body = {{"email", address}, {"password", password}};
    if (!install_id.empty())
        body["install_id"] = install_id;
    net::set_json_body(request, body);

    const auto result = net::perform(request);
    if (result.failure) {
        if (result.failure->kind == net::FailureKind::timeout)
            throw LoginError("Can't reach Glimbrel — the server took too long to respond.",
                             "network");
        throw LoginError("Can't reach Glimbrel — check your internet connection.", "network");
    }
    if (result.status != 200)
        fail_for_status(result);

    const auto answer = net::parse_json(result);
    if (!answer)
        throw LoginError("Unexpected server response. Please try again.", "server_error");
    if (!answer->is_object() || !non_empty(*answer, "token") || !(*answer)["token"].is_string() ||
        !non_empty(*answer, "user"))
        throw LoginError("Server did not return a session token. Please try again.",
                         "server_error");
    const std::string token = (*answer)["token"].get<std::string>();
    // A sign-in that cannot be kept would leave the user signed out after "success".
    if (!keep_signed_in)
        keep_token_for_this_run(token);
    else if (!save_token(token))
        throw LoginError("Signed in, but the session could not be saved on this computer.",
                         "unknown");
    const Record user = (*answer)["user"];
    save_account(user);
    return user;
}

} // namespace glimbrel::account
