// The desktop shell: the default web browser or mail handler, and the file manager.
#pragma once

#include <functional>
#include <string>

namespace glimbrel::platform {

// Opens an http(s) or mailto URL with the user's default handler. False when none took it;
// a desktop may report a mailto URL as taken without a mail program: ask first.
bool open_url(const std::string& url);

// Asks, without blocking the caller (whose thread runs an event loop), whether the desktop
// has a mail program for mailto URLs. `done` hears on that thread, at the latest a few
// seconds later, perhaps before this returns.
void ask_for_mail_program(std::function<void(bool found)> done);

// Shows a folder in the file manager. False when none took it.
bool open_folder(const std::string& path);

} // namespace glimbrel::platform
