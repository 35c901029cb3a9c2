// Starting at login: on Windows the per-user Run key under the name the installer uses;
// elsewhere the XDG autostart entry in the user's autostart folder, made from the entry the
// program ships with (share/glimbrel/glimbrel-autostart.desktop).
#pragma once

#include <QString>

namespace glimbrel::app {

struct AutostartChange {
    bool ok = false;
    QString message; // what happened, or why not
};

// on: writes the entry with this program's path as its command; off: removes it.
AutostartChange set_autostart(bool on);

} // namespace glimbrel::app
