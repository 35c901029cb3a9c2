// Global hotkeys registered on a message-only window of the creating thread, which must be
// the GUI thread: the system posts WM_HOTKEY to that window, and the toolkit's native event
// filter sees it before dispatching it.
#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <cstring>
#include <set>

namespace glimbrel::platform::win32 {
namespace {

constexpr wchar_t WINDOW_CLASS[] = L"GlimbrelHotkeys";

HWND create_message_window() {
    static const ATOM atom = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = WINDOW_CLASS;
        return RegisterClassExW(&window_class);
    }();
    if (!atom)
        return nullptr;
    return CreateWindowExW(0, WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class Win32Hotkeys final : public GlobalHotkeys {
  public:
    Win32Hotkeys() : window_(create_message_window()) {}
    ~Win32Hotkeys() override {
        for (const int id : registered_)
            UnregisterHotKey(window_, id);
        if (window_)
            DestroyWindow(window_);
    }

    bool available() const override { return window_ != nullptr; }

    std::optional<HotkeyError> register_hotkey(int id, unsigned modifiers,
                                               unsigned virtual_key) override {
        if (!window_)
            return HotkeyError{false, ERROR_INVALID_WINDOW_HANDLE};
        // A second registration under the same id would keep the first one as well.
        unregister_hotkey(id);
        if (!RegisterHotKey(window_, id, modifiers, virtual_key)) {
            const auto code = static_cast<int>(GetLastError());
            return HotkeyError{code == ERROR_HOTKEY_ALREADY_REGISTERED, code};
        }
        registered_.insert(id);
        return std::nullopt;
    }

    void unregister_hotkey(int id) override {
        if (registered_.erase(id))
            UnregisterHotKey(window_, id);
    }

    int hotkey_id(const char* event_type, const void* message) const override {
        if (!event_type || std::strcmp(event_type, "windows_generic_MSG") != 0 || !message)
            return 0;
        const auto& msg = *static_cast<const MSG*>(message);
        if (msg.message != WM_HOTKEY || msg.hwnd != window_ || !window_)
            return 0;
        const auto id = static_cast<int>(msg.wParam);
        return registered_.count(id) ? id : 0;
    }

  private:
    HWND window_;
    std::set<int> registered_;
};

} // namespace

std::unique_ptr<GlobalHotkeys> make_hotkeys() {
    return std::make_unique<Win32Hotkeys>();
}

} // namespace glimbrel::platform::win32
