/*
 * Answers platform requests with empty results, so callers take their ordinary failure paths.
 * Hotkeys come as a real object that reports itself unavailable, not as a null pointer.
 */
#include "platform/null/null_backend.h"

namespace glimbrel::platform {
namespace {

class NoHotkeys final : public GlobalHotkeys {
  public:
    bool available() const override { return false; }
    std::optional<HotkeyError> register_hotkey(int, unsigned, unsigned) override {
        // An engaged optional means failure, even with both fields at zero; nullopt here would
        // report a successful registration.
        return HotkeyError{false, 0};
    }
    void unregister_hotkey(int) override {}
    int hotkey_id(const char*, const void*) const override { return 0; }
};

// Backend functions not overridden here, such as desktop_windows, keep the base class's behaviour.
class NullBackend final : public Backend {
  public:
    const char* name() const override { return "null"; }

    std::unique_ptr<GlobalHotkeys> create_global_hotkeys() const override {
        return make_no_hotkeys();
    }
    std::optional<RawImage> grab_desktop(const PixelRect&,
                                         const std::vector<PixelRect>&) const override {
        return std::nullopt;
    }
    std::optional<PixelPoint> window_origin(std::uintptr_t) const override { return std::nullopt; }
};

} // namespace

std::unique_ptr<GlobalHotkeys> make_no_hotkeys() {
    return std::make_unique<NoHotkeys>();
}

std::unique_ptr<Backend> make_null_backend() {
    return std::make_unique<NullBackend>();
}

} // namespace glimbrel::platform
