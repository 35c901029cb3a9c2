// The client of the maker's web service for identity and the built-in cloud: sign-in,
// the account and its usage, sign-out and the cloud upload. Every call blocks until the
// service answers or its time-out passes; callers choose the thread.
#pragma once

#include "account/account_cache.h"
#include "account/token_store.h"
#include "net/result.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace glimbrel::account {

// A failed password sign-in: `what()` is ready to show, `code()` one of "invalid_email",
// "invalid_credentials", "rate_limited", "forbidden", "server_error", "network", "unknown".
class LoginError : public std::runtime_error {
  public:
    explicit LoginError(const std::string& message, std::string code = "unknown")
        : std::runtime_error(message), code_(std::move(code)) {}
    const std::string& code() const { return code_; }

  private:
    std::string code_;
};

// A failed cloud upload. With an error status, `body` holds the parsed error record (its
// "error", "quota", "cta"); without an answer (no connection, time-out) or with an
// unreadable one, `body` is empty and `response.failure` tells what happened.
class HttpError : public std::runtime_error {
  public:
    HttpError(const std::string& message, net::Result response, std::optional<Record> body)
        : std::runtime_error(message), response(std::move(response)), body(std::move(body)) {}
    net::Result response;
    std::optional<Record> body;
};

// Gives the account record; on success the token and the record are stored first (the
// token for this run only unless `keep_signed_in`). Throws LoginError.
Record login_with_password(const std::string& email, const std::string& password,
                           const std::string& install_id = {}, bool keep_signed_in = true);

// The account record, or nothing. A 401 signs out locally; without an answer the cached
// record is given.
std::optional<Record> fetch_me();
// The usage record ("quota", "stats"), or nothing.
std::optional<Record> fetch_usage();
// Tells the service (when signed in) and forgets the local sign-in. Never fails.
void logout();
// True when a non-empty token is stored. No network call.
bool is_logged_in();
// fetch_me(), storing a record it gives.
std::optional<Record> refresh_account_cache();

// Uploads an encoded image to the built-in cloud; gives the answer ("url", "quota", "cta",
// "tier"). `ext` without the dot; empty `install_id` and `title` are left out. Throws
// HttpError.
Record upload_to_glimbrel_cloud(const std::string& image_bytes, const std::string& ext = "png",
                                const std::string& install_id = {}, const std::string& title = {});

} // namespace glimbrel::account
