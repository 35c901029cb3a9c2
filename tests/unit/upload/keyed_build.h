// The upload key of the keyed test build (keyed_build.cpp): 43 characters of the URL-safe
// Base64 alphabet, as a release build's.
#pragma once

namespace glimbrel::test {

inline constexpr const char* BUILD_UPLOAD_KEY = "k3yEd-bUiLd_0123456789abcdefghijklmnopqrstu";

} // namespace glimbrel::test
