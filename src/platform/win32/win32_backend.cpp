/*
 * Puts the free functions of the win32 namespace behind the Backend interface. Each override
 * passes its arguments on unchanged, and the class keeps no state, which is why every method can
 * be const. The class is local to its namespace block here, so other code gets an instance from
 * make_win32_backend and uses it through Backend.
 */
#include "platform/win32/win32_backend.h"

#include "platform/win32/win32_parts.h"

#include <windows.h>

namespace glimbrel::platform {
namespace {

class Win32Backend final : public Backend {
  public:
    const char* name() const override { return "win32"; }

    std::unique_ptr<GlobalHotkeys> create_global_hotkeys() const override {
        return win32::make_hotkeys();
    }
    std::optional<RawImage> grab_desktop(const PixelRect& area,
                                         const std::vector<PixelRect>& monitors) const override {
        return win32::grab_screen(area, monitors);
    }
    std::optional<PixelPoint> window_origin(std::uintptr_t window) const override {
        // The win32:: prefix is needed: the bare name would find this member first and call itself
        // without end.
        return win32::window_origin(window);
    }
    bool capture_exclusion_available() const override {
        return win32::display_affinity_available();
    }
    std::optional<unsigned> exclude_from_capture(std::uintptr_t window) const override {
        return win32::exclude_from_capture(window);
    }
    void restore_capture_setting(std::uintptr_t window, unsigned previous) const override {
        win32::restore_display_affinity(window, previous);
    }
    void force_foreground(std::uintptr_t window) const override { win32::force_foreground(window); }
    void show_without_activating(std::uintptr_t window) const override {
        win32::show_without_activating(window);
    }
};

} // namespace

std::unique_ptr<Backend> make_win32_backend(void*) {
    // Tested before anything is built, since the class itself never checks for a monitor; callers
    // must expect null.
    if (GetSystemMetrics(SM_CMONITORS) <= 0)
        return nullptr;
    return std::make_unique<Win32Backend>();
}

} // namespace glimbrel::platform
