/*
 * Turns raw HTTP results into the outcomes the account code acts on, without any network call or
 * stored state of its own. Readers look at a transport failure before the status or the body,
 * which mean nothing without an answer. The sign-in, device-code and upload readers throw their
 * own exception types, while the account and usage readers report trouble in the value they
 * return. The token reader does both: it throws when the attempt is over and otherwise tells the
 * polling loop how to go on.
 */
#include "account/service_replies.h"

#include "core/json_limits.h"
#include "core/logging.h"
#include "net/json_body.h"
#include "net/url_text.h"

namespace glimbrel::account {
namespace {

using Kind = DeviceFlowError::Kind;

// Longest poll interval and code lifetime taken from the service; anything beyond is no
// sane value and the defaults apply.
constexpr std::int64_t MAX_INTERVAL_S = 300;
constexpr std::int64_t MAX_EXPIRES_IN_S = 24 * 60 * 60;

// A missing key and a value of another type both read as an empty string, so callers need only one
// test; get() alone would throw on a number.
std::string text_field(const Record& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// Null, "" and {} count as empty; 0, false and [] count as present.
bool non_empty(const Record& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end())
        return false;
    return !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty()) &&
           !(it->is_object() && it->empty());
}

// The body as an object, or nothing (not JSON, too deep, or another kind of value).
std::optional<Record> object_body(const net::Result& result) {
    auto parsed = net::parse_json(result);
    if (!parsed.value || !parsed.value->is_object())
        return std::nullopt;
    return std::move(parsed.value);
}

// A value out of range gives the fallback and is not clamped: an interval of 301 becomes 5, not
// 300. Both limits fit an int, so the cast loses nothing.
int bounded_seconds(const Record& body, const char* key, std::int64_t highest, int fallback) {
    const auto it = body.find(key);
    if (it == body.end())
        return fallback;
    return static_cast<int>(core::whole_number_in(*it, 0, highest, true).value_or(fallback));
}

// The service's own error text is shown only for a status without a fixed message, such as 400; a
// 502 gives "server_error" whatever its body says. With no usable text, a 400 reads "HTTP 400".
[[noreturn]] void fail_for_status(const net::Result& result) {
    const auto body = object_body(result);
    std::string fallback = "HTTP " + std::to_string(result.status);
    if (body && !text_field(*body, "error").empty())
        fallback = net::excerpt(text_field(*body, "error"));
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

LoginSession read_login_reply(const net::Result& result) {
    if (result.failure) {
        if (result.failure->kind == net::FailureKind::timeout)
            throw LoginError("Can't reach Glimbrel — the server took too long to respond.",
                             "network");
        throw LoginError("Can't reach Glimbrel — check your internet connection.", "network");
    }
    if (result.status != 200)
        fail_for_status(result);
    const auto answer = net::parse_json(result);
    if (!answer.value) {
        log::get("glimbrel.account")->warn("Unreadable sign-in answer: {}", answer.error);
        throw LoginError("Unexpected server response. Please try again.", "server_error");
    }
    const Record& body = *answer.value;
    // The order matters: `body` is const, and indexing a const object by a missing key is
    // undefined, so non_empty() has to pass before `body["token"]` is read.
    if (!body.is_object() || !non_empty(body, "token") || !body["token"].is_string() ||
        !non_empty(body, "user"))
        throw LoginError("Server did not return a session token. Please try again.",
                         "server_error");
    return {body["token"].get<std::string>(), body["user"]};
}

DeviceCodeReply read_device_code_reply(const net::Result& result) {
    if (result.failure)
        throw DeviceFlowError(Kind::failed, result.failure->message);
    if (result.status >= 400)
        throw DeviceFlowError(Kind::failed, "HTTP " + std::to_string(result.status));
    auto parsed = net::parse_json(result);
    if (!parsed.value || !parsed.value->is_object())
        throw DeviceFlowError(Kind::failed, "Unexpected server response" +
                                                (parsed.error.empty() ? "" : ": " + parsed.error));
    DeviceCodeReply reply;
    // Moved in before the fields are read, because start() hands the whole answer to its caller as
    // well.
    reply.body = std::move(*parsed.value);
    DeviceCode& code = reply.code;
    code.device_code = text_field(reply.body, "device_code");
    code.user_code = text_field(reply.body, "user_code");
    code.verification_uri = text_field(reply.body, "verification_uri");
    if (code.device_code.empty() || code.user_code.empty() || code.verification_uri.empty())
        throw DeviceFlowError(Kind::failed, "Incomplete device code response");
    code.verification_uri_complete = text_field(reply.body, "verification_uri_complete");
    // The complete link is optional; without it open_browser() opens the plain address, where the
    // user code has to be typed in.
    if (code.verification_uri_complete.empty())
        code.verification_uri_complete = code.verification_uri;
    // Zero is accepted here, and poll() raises it to its own minimum.
    code.interval = bounded_seconds(reply.body, "interval", MAX_INTERVAL_S, 5);
    code.expires_in = bounded_seconds(reply.body, "expires_in", MAX_EXPIRES_IN_S, 600);
    return reply;
}

DevicePoll read_device_token_reply(const net::Result& result) {
    using Step = DevicePoll::Step;
    // No answer says nothing about the user's decision, so polling goes on at the same pace.
    if (result.failure)
        return {Step::retry, {}};
    auto parsed = net::parse_json(result);
    if (result.status == 200)
        return parsed.value ? DevicePoll{Step::done, std::move(*parsed.value)}
                            : DevicePoll{Step::retry, {}};
    std::string error;
    // An error is read only from an answer declared as JSON; a proxy's HTML page leaves it empty.
    if (net::is_json_answer(result) && parsed.value && parsed.value->is_object())
        error = text_field(*parsed.value, "error");
    if (error == "access_denied")
        throw DeviceFlowError(Kind::denied, "Device authorization was denied");
    if (error == "expired_token")
        throw DeviceFlowError(Kind::timed_out, "Device code expired. Please try again.");
    // Any other error, even an empty one from a 502, slows the polling down; only
    // "authorization_pending" keeps the pace.
    return {error == "authorization_pending" ? Step::pending : Step::slow_down, {}};
}

// The kinds differ in what fetch_me() does next: `unreachable` falls back to the cached record,
// `signed_out` erases token and cache, and `none` gives no record but keeps both.
MeReply read_me_reply(const net::Result& result) {
    using K = MeReply::Kind;
    if (result.failure)
        return {K::unreachable, {}};
    if (result.status == 401)
        return {K::signed_out, {}};
    if (result.status != 200)
        return {K::none, {}};
    const auto body = object_body(result);
    // A 200 without a JSON object, such as the sign-in page of a public Wi-Fi, counts as no
    // answer, so the user stays visible from the cache.
    if (!body)
        return {K::unreachable, {}};
    const auto user = body->find("user");
    if (user == body->end() || !user->is_object())
        return {K::none, {}};
    return {K::user, *user};
}

std::optional<Record> read_usage_reply(const net::Result& result) {
    if (result.failure || result.status != 200)
        return std::nullopt;
    return object_body(result);
}

// Takes the result by value so that it can be moved into the exception, where callers find it as
// `response`.
Record read_cloud_upload_reply(net::Result result) {
    if (result.failure) {
        // Copied first: the arguments below may be evaluated in any order, and moving `result`
        // could take the message away before it is read.
        const std::string message = result.failure->message;
        throw HttpError(message, std::move(result), std::nullopt);
    }
    auto parsed = net::parse_json(result);
    const std::string status_text = "HTTP " + std::to_string(result.status);
    if (result.status >= 400) {
        // Callers get a record with an "error" even when the body is no JSON object: an HTML page
        // gives its excerpt, and an empty body with status 502 gives "HTTP 502".
        Record record =
            parsed.value && parsed.value->is_object()
                ? std::move(*parsed.value)
                : Record{{"error", result.body.empty() ? status_text : net::excerpt(result.body)}};
        std::string message = text_field(record, "error");
        message = message.empty() ? status_text : net::excerpt(message);
        // The shortened text goes back into the record so that it matches what(). An "error" that
        // is absent or not a string stays as it was.
        if (const auto error = record.find("error"); error != record.end() && error->is_string())
            *error = message;
        throw HttpError(message, std::move(result), std::move(record));
    }
    // Below 400, any readable JSON is handed on as it is; only an unreadable body fails, with no
    // record.
    if (!parsed.value)
        throw HttpError("Unreadable answer from the upload service (" + status_text + ")" +
                            (parsed.error.empty() ? "" : ": " + parsed.error),
                        std::move(result), std::nullopt);
    return std::move(*parsed.value);
}

} // namespace glimbrel::account
