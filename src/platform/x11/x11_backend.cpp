#include "platform/x11/x11_backend.h"

#include "platform/x11/xcb_parts.h"

namespace glimbrel::platform {
namespace {

class X11Backend final : public Backend {
  public:
    explicit X11Backend(xcb_connection_t* connection) : connection_(connection) {}

    const char* name() const override { return "x11"; }

    std::unique_ptr<GlobalHotkeys> create_global_hotkeys() const override {
        return x11::make_hotkeys(connection_);
    }
    std::optional<RawImage> grab_desktop(const PixelRect& area,
                                         const std::vector<PixelRect>& monitors) const override {
        return x11::grab_root(connection_, area, monitors);
    }
    void release_grab_buffers() const override { x11::release_grab_segments(connection_); }
    std::unique_ptr<RepaintWatch> watch_repaint() const override {
        return x11::watch_repaint(connection_);
    }
    std::optional<PixelPoint> window_origin(std::uintptr_t window) const override {
        return x11::window_origin(connection_, static_cast<xcb_window_t>(window));
    }
    std::vector<DesktopWindow> desktop_windows() const override {
        return x11::desktop_windows(connection_);
    }
    std::optional<DesktopWindow> active_window() const override {
        return x11::active_window(connection_);
    }
    bool synthetic_scroll_available() const override { return x11::xtest_available(connection_); }
    bool scroll_down(PixelPoint at, int notches) const override {
        return x11::scroll_down(connection_, at, notches);
    }
    // X11 has no way to keep a mapped window out of another client's (or its own) grab of
    // the root window, and the toolkit's activation, raise and show do the rest: the
    // defaults stand.

  private:
    xcb_connection_t* connection_;
};

} // namespace

std::unique_ptr<Backend> make_x11_backend(void* native_display) {
    if (!native_display)
        return nullptr;
    return std::make_unique<X11Backend>(static_cast<xcb_connection_t*>(native_display));
}

} // namespace glimbrel::platform
