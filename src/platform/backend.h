// What the desktop session offers the program: system-wide hotkeys, grabs of the desktop's
// pixels, facts about native windows and keeping windows out of grabs. One backend per
// kind of session (x11/, win32/) and a null backend that offers none of it, side by side;
// the loader picks one at start-up. Plain C++ only, so a backend builds without the toolkit.
#pragma once

#include "platform/desktop_windows.h"
#include "platform/hotkeys.h"
#include "platform/native_window.h"
#include "platform/repaint_watch.h"
#include "platform/screen_grab.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimbrel::platform {

// Names the backend to use ("x11", "wayland", "win32", "null"), for tests; unset or empty lets the
// loader pick.
inline constexpr const char* BACKEND_VARIABLE = "GLIMBREL_PLATFORM";

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // What the program goes without on this session, found when the backend started; empty
    // when nothing.
    virtual std::string limits() const { return {}; }

    virtual std::unique_ptr<GlobalHotkeys> create_global_hotkeys() const = 0;
    // Grabs `area` of the desktop (desktop coordinates, device pixels) in one request. Pixels
    // that lie on none of the `monitors` are black. Nothing when the desktop cannot be read.
    virtual std::optional<RawImage> grab_desktop(const PixelRect& area,
                                                 const std::vector<PixelRect>& monitors) const = 0;
    // Lets go of memory kept to make the next grab faster; grabs still held stay valid.
    virtual void release_grab_buffers() const {}
    // See repaint_watch.h; a backend that cannot tell keeps this default.
    virtual std::unique_ptr<RepaintWatch> watch_repaint() const { return nullptr; }
    // Where the window's top-left corner lies on the desktop, in device pixels.
    virtual std::optional<PixelPoint> window_origin(std::uintptr_t window) const = 0;
    // See desktop_windows.h; a backend that cannot see other programs' windows keeps these.
    virtual std::vector<DesktopWindow> desktop_windows() const { return {}; }
    virtual std::optional<DesktopWindow> active_window() const { return std::nullopt; }

    // See synthetic_scroll.h; a backend that may not move other programs' windows keeps these.
    virtual bool synthetic_scroll_available() const { return false; }
    virtual bool scroll_down(PixelPoint, int) const { return false; }

    // A backend without a way to keep a window out of a grab keeps these defaults: the
    // program hides its windows instead.
    virtual bool capture_exclusion_available() const { return false; }
    // Gives the window's previous setting, or nothing when it could not be excluded.
    virtual std::optional<unsigned> exclude_from_capture(std::uintptr_t) const {
        return std::nullopt;
    }
    virtual void restore_capture_setting(std::uintptr_t, unsigned) const {}

    // See native_window.h; backends whose toolkit calls suffice keep these defaults.
    virtual void force_foreground(std::uintptr_t) const {}
    virtual void show_without_activating(std::uintptr_t) const {}
};

struct BackendChoice {
    std::unique_ptr<Backend> backend;
    // One line for the log: which backend runs and why.
    std::string note;
    // The note deserves a warning: the session offers no grabs or hotkeys, or the request
    // in BACKEND_VARIABLE could not be followed.
    bool warning = false;
};

// `native_display` is the toolkit's display connection (null when it has none); `requested`
// the value of BACKEND_VARIABLE. Without a request: the session's own backend when the
// display offers one, else null. A backend that is unknown or cannot run on this display is
// reported in the note and the choice is made as without a request.
BackendChoice choose_backend(void* native_display, std::string_view requested);

} // namespace glimbrel::platform
