// The desktop through GDI: one BitBlt from the screen context into a bitmap, read back as
// top-down 32-bit rows.
#include "platform/win32/win32_parts.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace glimbrel::platform::win32 {
namespace {

// SRCCOPY | CAPTUREBLT: layered (translucent) windows are part of the picture too.
constexpr DWORD COPY_WITH_LAYERED = SRCCOPY | CAPTUREBLT;

bool copy_screen(const PixelRect& area, std::uint8_t* pixels) {
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, area.width, area.height) : nullptr;
    bool ok = false;
    if (bitmap && SelectObject(memory, bitmap)) {
        // Only the part on the virtual desktop is read; the rest is painted black later.
        const PixelRect desktop = virtual_desktop();
        const int left = std::max(area.x, desktop.x);
        const int top = std::max(area.y, desktop.y);
        const int right = std::min(area.x + area.width, desktop.x + desktop.width);
        const int bottom = std::min(area.y + area.height, desktop.y + desktop.height);
        if (left < right && top < bottom)
            BitBlt(memory, left - area.x, top - area.y, right - left, bottom - top, screen, left,
                   top, COPY_WITH_LAYERED);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = area.width;
        info.bmiHeader.biHeight = -area.height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ok = GetDIBits(memory, bitmap, 0, static_cast<UINT>(area.height), pixels, &info,
                       DIB_RGB_COLORS) == area.height;
    }
    // The context goes first, so that the bitmap is selected nowhere when it is deleted.
    if (memory)
        DeleteDC(memory);
    if (bitmap)
        DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

PixelRect virtual_desktop() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::optional<RawImage> grab_screen(const PixelRect& area, const std::vector<PixelRect>& monitors) {
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    const std::size_t size = std::size_t(area.width) * area.height * 4;
    std::shared_ptr<void> owner(std::malloc(size), std::free);
    if (!owner)
        return std::nullopt;
    auto* pixels = static_cast<std::uint8_t*>(owner.get());
    if (!copy_screen(area, pixels))
        return std::nullopt;
    RawImage image{area.width, area.height, area.width * 4, pixels, std::move(owner)};
    keep_monitor_pixels(image, area, monitors);
    return image;
}

} // namespace glimbrel::platform::win32
