// Global shortcuts through the portal's GlobalShortcuts interface (KDE Plasma 5.27 and
// later, xdg-desktop-portal 1.16): one session whose shortcuts are bound anew whenever the
// set changes; the desktop decides the triggers, the registered combinations are the
// preferred ones.
#pragma once

#include "platform/hotkeys.h"

namespace glimbrel::platform::wayland {

bool shortcuts_portal_offered();

// Used on the GUI thread only.
std::unique_ptr<GlobalHotkeys> make_portal_shortcuts();

// The shortcut's preferred trigger as the portal writes it ("CTRL+ALT+5"), empty for a key
// it has no name for.
std::string preferred_trigger(unsigned modifiers, unsigned virtual_key);

} // namespace glimbrel::platform::wayland
