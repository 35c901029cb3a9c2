// Names, links and content types that every backend shares.
#pragma once

#include "upload/server_entry.h"

#include <string>
#include <string_view>

namespace glimbrel::upload {

// "gl_", ten random characters of a-z and 0-9, ".", `ext`: a new name on every call.
std::string make_file_name(std::string_view ext = "png");

std::string_view without_trailing_slashes(std::string_view text);

// `base` without its trailing slashes, one "/", then `name`.
std::string join_with_slash(std::string_view base, std::string_view name);

// The public link of `file_name` under the entry's url_prefix (empty when absent).
std::string prefixed_link(const ServerEntry& config, std::string_view file_name);

// "image/png" for "png", "image/jpeg" for every other extension.
std::string image_content_type(std::string_view ext);

} // namespace glimbrel::upload
