// Reading what an upload server answered: the link it names, checked before it goes to the
// clipboard and the history.
#pragma once

#include "net/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace glimbrel::upload {

// The value under `key` as text (JSON text when it is not a string); nothing when it is
// missing or null.
std::optional<std::string> optional_text(const nlohmann::ordered_json& record,
                                         const std::string& key);

// `link` when it is fit to hand on, empty when there is none; throws UploadFailure naming
// the problem (with a short, cleaned excerpt of the link) otherwise.
std::string checked_link(const std::optional<std::string>& link);

// The link under `key` of a JSON answer's top-level object, checked; empty when the answer
// is not JSON, not an object or lacks the key. Throws UploadFailure for an answer nested too
// deep and for a link that is not fit to hand on.
std::string read_upload_reply(const net::Result& result, const std::string& key);

} // namespace glimbrel::upload
