// The desktop shell: the default web browser or mail handler, and the file manager.
#pragma once

#include <string>

namespace glimbrel::platform {

// Opens an http(s) or mailto URL with the user's default handler. False when none took it:
// for a mailto URL also when the desktop names no mail program.
bool open_url(const std::string& url);

// Shows a folder in the file manager. False when none took it.
bool open_folder(const std::string& path);

} // namespace glimbrel::platform
