// The pieces of the X11 backend, one file each.
#pragma once

#include "platform/desktop_windows.h"
#include "platform/hotkeys.h"
#include "platform/native_window.h"
#include "platform/repaint_watch.h"
#include "platform/screen_grab.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace glimbrel::platform::x11 {

std::unique_ptr<GlobalHotkeys> make_hotkeys(xcb_connection_t* connection);
// Nothing for an empty area or a root not stored as 32-bit BGRX. The image holds its pixels'
// memory, which may be a shared segment that becomes free for the next grab once the image is
// released.
std::optional<RawImage> grab_root(xcb_connection_t* connection, const PixelRect& area,
                                  const std::vector<PixelRect>& monitors);
// Detaches the kept shared-memory segments that no screenshot holds.
void release_grab_segments(xcb_connection_t* connection);
// Null when the server has no Damage extension or the separate connection for its reports fails.
std::unique_ptr<RepaintWatch> watch_repaint(xcb_connection_t* connection);
std::optional<PixelPoint> window_origin(xcb_connection_t* connection, xcb_window_t window);
std::vector<DesktopWindow> desktop_windows(xcb_connection_t* connection);
std::optional<DesktopWindow> active_window(xcb_connection_t* connection);
bool xtest_available(xcb_connection_t* connection);
// The pointer is left at `at`.
bool scroll_down(xcb_connection_t* connection, PixelPoint at, int notches);

} // namespace glimbrel::platform::x11
