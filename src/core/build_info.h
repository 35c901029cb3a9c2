// Build constants and the service base URL every call and link to the web service uses.
#pragma once

#include "glimbrel/build_config.h"

#include <string>

namespace glimbrel {

inline constexpr const char* APP_VERSION = build::APP_VERSION;

// The service base URL: GLIMBREL_API_BASE from the environment when it is an http(s)
// URL of scheme and host, otherwise the build setting. Never ends in "/".
const std::string& api_base();

// The key a build without a signed-in user uploads to the built-in cloud with; empty in a
// build without one. A secret: never logged.
const char* upload_key();

// The same rule on a given candidate, for tests and callers that read it once.
std::string resolve_api_base(const char* environment_value);

} // namespace glimbrel
