// The process's backend and the free functions of the interface headers, which go to it.
#include "platform/current_backend.h"

#include "platform/capture_exclusion.h"
#include "platform/qt_glue.h"
#include "platform/synthetic_scroll.h"

#include <cstdlib>

namespace glimbrel::platform {

// The function-local static runs the lambda on the first call only, and C++ makes other threads
// that call in the meantime wait for its result. Setting the variable later in the process
// therefore changes nothing.
const BackendChoice& current_backend() {
    static const BackendChoice choice = [] {
        // getenv gives null for an unset variable, which a string_view must not be built from. The
        // empty string stands in for it and makes choose_backend skip the lookup by name and try
        // its table in order.
        const char* requested = std::getenv(BACKEND_VARIABLE);
        return choose_backend(native_display(), requested ? requested : "");
    }();
    return choice;
}

std::unique_ptr<GlobalHotkeys> create_global_hotkeys() {
    return current_backend().backend->create_global_hotkeys();
}

std::optional<RawImage> grab_desktop(const PixelRect& area,
                                     const std::vector<PixelRect>& monitors) {
    return current_backend().backend->grab_desktop(area, monitors);
}

// Even this call chooses the backend if none has been chosen yet, so it too needs the application
// object.
void release_grab_buffers() {
    current_backend().backend->release_grab_buffers();
}

std::unique_ptr<RepaintWatch> watch_repaint() {
    return current_backend().backend->watch_repaint();
}

std::optional<PixelPoint> native_window_origin(std::uintptr_t window) {
    return current_backend().backend->window_origin(window);
}

std::vector<DesktopWindow> desktop_windows() {
    return current_backend().backend->desktop_windows();
}

std::optional<DesktopWindow> active_window() {
    return current_backend().backend->active_window();
}

void force_foreground(std::uintptr_t window) {
    current_backend().backend->force_foreground(window);
}

void show_without_activating(std::uintptr_t window) {
    current_backend().backend->show_without_activating(window);
}

bool synthetic_scroll_available() {
    return current_backend().backend->synthetic_scroll_available();
}

bool scroll_down(PixelPoint at, int notches) {
    return current_backend().backend->scroll_down(at, notches);
}

bool capture_exclusion_available() {
    return current_backend().backend->capture_exclusion_available();
}

// The returned setting means something only to the backend that made it. As the choice stays
// fixed, restore_capture_setting hands it back to that same backend.
std::optional<unsigned> exclude_from_capture(std::uintptr_t window) {
    return current_backend().backend->exclude_from_capture(window);
}

void restore_capture_setting(std::uintptr_t window, unsigned previous) {
    current_backend().backend->restore_capture_setting(window, previous);
}

} // namespace glimbrel::platform
