// Starting the program when the user signs in, where the system keeps that in a list of its
// own rather than in a file the program writes: on Windows the per-user Run key, whose
// value the installer's "Start Glimbrel when I sign in to Windows" writes too.
#pragma once

#include <optional>
#include <string>

namespace glimbrel::platform {

// Whether this system keeps such a list; elsewhere the program writes its XDG entry.
bool login_start_list_available();

// Starts `program` (its full path) at sign-in under `name`; the failure's text, or nothing.
std::optional<std::string> add_login_start(const std::string& name, const std::string& program);
// Removes the entry `name`; an entry that is not there is no failure.
std::optional<std::string> remove_login_start(const std::string& name);

} // namespace glimbrel::platform
