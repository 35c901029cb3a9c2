// The pieces of the Windows backend, one file each, and what they share.
#pragma once

#include "platform/hotkeys.h"
#include "platform/native_window.h"
#include "platform/screen_grab.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimbrel::platform::win32 {

std::unique_ptr<GlobalHotkeys> make_hotkeys();

// The rectangle of all monitors together; its origin is negative when a monitor lies left
// of or above the primary one.
PixelRect virtual_desktop();
std::optional<RawImage> grab_screen(const PixelRect& area, const std::vector<PixelRect>& monitors);

std::optional<PixelPoint> window_origin(std::uintptr_t window);
bool display_affinity_available();
std::optional<unsigned> exclude_from_capture(std::uintptr_t window);
void restore_display_affinity(std::uintptr_t window, unsigned previous);
void force_foreground(std::uintptr_t window);
void show_without_activating(std::uintptr_t window);

// UTF-8 and the UTF-16 of the wide Win32 calls.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
// "error N: " and the system's text for the Win32 error `code`.
std::string system_message(unsigned long code);

} // namespace glimbrel::platform::win32
