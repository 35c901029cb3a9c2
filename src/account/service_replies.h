// Reading the service's answers. Each reader is a function of the answer alone, without
// side effects, so every reply the service (or something posing as it) can give is checked
// the same way in the calls, the tests and the fuzz targets. Bodies are parsed with bounded
// nesting; numbers are range-checked; server texts reach messages only as short excerpts.
#pragma once

#include "account/auth_client.h"
#include "account/device_flow.h"
#include "net/result.h"

#include <optional>
#include <string>

namespace glimbrel::account {

struct LoginSession {
    std::string token;
    Record user;
};
// The answer of POST /api/auth/login. Throws LoginError.
LoginSession read_login_reply(const net::Result& result);

struct DeviceCodeReply {
    DeviceCode code;
    Record body; // the whole answer
};
// The answer of POST /api/auth/device/code. Throws DeviceFlowError (failed).
DeviceCodeReply read_device_code_reply(const net::Result& result);

struct DevicePoll {
    enum class Step {
        done,      // `body` is the token answer
        pending,   // ask again after the same interval
        slow_down, // ask again after a longer interval
        retry,     // no usable answer (network trouble, unreadable body): ask again
    };
    Step step = Step::retry;
    Record body;
};
// One answer of POST /api/auth/device/token. Throws DeviceFlowError (denied, or timed out
// when the code expired).
DevicePoll read_device_token_reply(const net::Result& result);

struct MeReply {
    enum class Kind {
        user,        // `user` is the account record
        none,        // no account (an error status, or no user in the answer)
        signed_out,  // 401: the token is no longer valid
        unreachable, // no usable answer: the cached record stands
    };
    Kind kind = Kind::none;
    Record user;
};
// The answer of GET /api/auth/me.
MeReply read_me_reply(const net::Result& result);

// The answer of GET /api/user/usage: the usage record, or nothing.
std::optional<Record> read_usage_reply(const net::Result& result);

// The answer of POST /files/upload ("url", "quota", "cta", "tier"). Throws HttpError.
Record read_cloud_upload_reply(net::Result result);

} // namespace glimbrel::account
