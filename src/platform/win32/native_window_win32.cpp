#include "platform/win32/win32_parts.h"
#include "platform/windows_details.h"

#include <windows.h>

namespace glimbrel::platform::win32 {
namespace {

// Older SDK headers lack the exclusion value; builds before this one treat it as WDA_NONE.
constexpr DWORD EXCLUDE_FROM_CAPTURE = 0x11;
constexpr unsigned long FIRST_BUILD_WITH_EXCLUSION = 19041;

HWND handle(std::uintptr_t window) {
    return reinterpret_cast<HWND>(window);
}

} // namespace

std::optional<PixelPoint> window_origin(std::uintptr_t window) {
    POINT origin{0, 0};
    if (!window || !ClientToScreen(handle(window), &origin))
        return std::nullopt;
    return PixelPoint{origin.x, origin.y};
}

bool display_affinity_available() {
    const auto version = windows_version();
    return version && version->build >= FIRST_BUILD_WITH_EXCLUSION;
}

std::optional<unsigned> exclude_from_capture(std::uintptr_t window) {
    DWORD previous = WDA_NONE;
    if (!GetWindowDisplayAffinity(handle(window), &previous) ||
        !SetWindowDisplayAffinity(handle(window), EXCLUDE_FROM_CAPTURE))
        return std::nullopt;
    return static_cast<unsigned>(previous);
}

void restore_display_affinity(std::uintptr_t window, unsigned previous) {
    SetWindowDisplayAffinity(handle(window), previous);
}

// The system refuses the foreground to a thread that does not own it unless that thread
// shares the input state of the current foreground thread for the moment.
void force_foreground(std::uintptr_t window) {
    const DWORD own_thread = GetCurrentThreadId();
    const DWORD foreground_thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const bool attached = foreground_thread && foreground_thread != own_thread &&
                          AttachThreadInput(own_thread, foreground_thread, TRUE);
    BringWindowToTop(handle(window));
    SetForegroundWindow(handle(window));
    SetActiveWindow(handle(window));
    // A full-screen program may have left the cursor clipped to its own window.
    ClipCursor(nullptr);
    if (attached)
        AttachThreadInput(own_thread, foreground_thread, FALSE);
}

void show_without_activating(std::uintptr_t window) {
    ShowWindow(handle(window), SW_SHOWNA);
    RedrawWindow(handle(window), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
}

} // namespace glimbrel::platform::win32
