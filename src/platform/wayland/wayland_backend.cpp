#include "platform/wayland/wayland_backend.h"

#include "platform/null/null_backend.h"
#include "platform/wayland/portal_screenshot.h"
#include "platform/wayland/portal_shortcuts.h"

#include <cstdlib>
#include <cstring>

namespace glimbrel::platform {
namespace {

bool wayland_session() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

class WaylandBackend final : public Backend {
  public:
    WaylandBackend()
        : screenshots_offered_(wayland::screenshot_portal_offered()),
          shortcuts_offered_(wayland::shortcuts_portal_offered()) {}

    const char* name() const override { return "wayland"; }

    std::string limits() const override {
        std::string missing;
        if (!screenshots_offered_)
            missing = "no screenshot portal on the session bus";
        if (!shortcuts_offered_)
            missing += std::string(missing.empty() ? "" : "; ") +
                       "no global shortcuts portal: bind \"glimbrel capture region\" and the "
                       "other capture commands in the desktop's keyboard settings";
        return missing;
    }

    std::unique_ptr<GlobalHotkeys> create_global_hotkeys() const override {
        return shortcuts_offered_ ? wayland::make_portal_shortcuts() : make_no_hotkeys();
    }
    std::optional<RawImage> grab_desktop(const PixelRect& area,
                                         const std::vector<PixelRect>& monitors) const override {
        return screenshot_.grab(area, monitors);
    }
    // A Wayland client never learns where its windows lie.
    std::optional<PixelPoint> window_origin(std::uintptr_t) const override { return std::nullopt; }

  private:
    bool screenshots_offered_;
    bool shortcuts_offered_;
    // Remembers across grabs whether the desktop wants to ask the user.
    mutable wayland::PortalScreenshot screenshot_;
};

} // namespace

std::unique_ptr<Backend> make_wayland_backend(void*) {
    if (!wayland_session())
        return nullptr;
    return std::make_unique<WaylandBackend>();
}

} // namespace glimbrel::platform
