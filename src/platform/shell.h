// The desktop shell: the default web browser or mail handler, and the file manager.
#pragma once

#include <functional>
#include <string>

namespace glimbrel::platform {

// Opens an http(s) URL with the user's default handler. False when none took it.
bool open_url(const std::string& url);

// Hands a mailto URL to the user's mail program without blocking the caller, whose thread
// runs an event loop. `done` hears on that thread whether one took it (false also when the
// desktop names no mail program), at the latest a few seconds later, perhaps before this
// returns.
void open_mail_url(const std::string& url, std::function<void(bool opened)> done);

// Shows a folder in the file manager. False when none took it.
bool open_folder(const std::string& path);

} // namespace glimbrel::platform
