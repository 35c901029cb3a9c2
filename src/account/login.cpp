// Password sign-in.
#include "account/auth_client.h"
#include "account/service_call.h"
#include "account/service_replies.h"

#include "core/build_info.h"
#include "net/json_body.h"
#include "net/transfer.h"

#include <QString>

namespace glimbrel::account {
namespace {

using namespace std::chrono_literals;

std::string normalised_email(const std::string& email) {
    return QString::fromStdString(email).trimmed().toLower().toStdString();
}

} // namespace

// Checks the input before any network call, then stores the token before the record, so a token
// that cannot be saved leaves no new record in the cache.
Record login_with_password(const std::string& email, const std::string& password,
                           const std::string& install_id, bool keep_signed_in) {
    const std::string address = normalised_email(email);
    // Only a coarse check: "a@" passes and is left for the service to judge.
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

    // Throws unless both a token and a user came back, so a refused sign-in stores nothing.
    const LoginSession session = read_login_reply(net::perform(request));
    // A sign-in that cannot be kept would leave the user signed out after "success".
    if (!keep_signed_in)
        keep_token_for_this_run(session.token);
    else if (!save_token(session.token))
        throw LoginError("Signed in, but the session could not be saved on this computer.",
                         "unknown");
    // A failed write is only logged, so the sign-in still succeeds without a cached record.
    save_account(session.user);
    return session.user;
}

} // namespace glimbrel::account
