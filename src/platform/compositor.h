// Whether a compositing manager blends the program's see-through windows with the desktop.
#pragma once

namespace glimbrel::platform {

// True when a compositing manager runs on the display's default screen. Without one, X11
// shows the transparent pixels of a top-level window as black. False without a display.
bool compositing_active(void* native_display);

} // namespace glimbrel::platform
