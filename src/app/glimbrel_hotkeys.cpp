// The global hotkeys. Awaiting the hotkey module: registration from the settings, the
// native event filter that receives the presses, and the dispatch by hotkey id.
#include "app/glimbrel.h"

namespace glimbrel::app {

void Glimbrel::_register_hotkeys() {}

void Glimbrel::_unregister_hotkeys() {}

void Glimbrel::reregister_hotkeys() {
    _unregister_hotkeys();
    _register_hotkeys();
}

void Glimbrel::_install_hotkey_filter() {}

void Glimbrel::_on_hotkey(int) {}

} // namespace glimbrel::app
