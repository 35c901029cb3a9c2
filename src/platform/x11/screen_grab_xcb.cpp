// One request for the root window: MIT-SHM when the server offers it (the server writes
// straight into memory we then hand out without a copy), the plain image request otherwise.
#include "platform/screen_grab.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace glimbrel::platform {
namespace {

// The root must be stored as 32-bit pixels with red, green and blue in bytes 2, 1, 0.
bool root_is_bgrx(xcb_connection_t* connection, const xcb_screen_t* screen) {
    if (screen->root_depth != 24 && screen->root_depth != 32)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    bool bpp_ok = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth)
            bpp_ok = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!bpp_ok || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                       v.data->blue_mask == 0xff;
    return false;
}

bool shm_available(xcb_connection_t* connection) {
    const auto* ext = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!ext || !ext->present)
        return false;
    auto* reply =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    std::free(reply);
    return reply != nullptr;
}

std::optional<RawImage> grab_shm(xcb_connection_t* connection, xcb_window_t root,
                                 const PixelRect& area) {
    const std::size_t size = std::size_t(area.width) * area.height * 4;
    const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmid < 0)
        return std::nullopt;
    void* address = shmat(shmid, nullptr, 0);
    // Marked for removal at once: the segment goes away with its last attachment.
    shmctl(shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
        return std::nullopt;
    std::shared_ptr<void> owner(address, [](void* a) { shmdt(a); });

    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    if (xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_shm_attach_checked(connection, segment, shmid, 0))) {
        std::free(error);
        return std::nullopt;
    }
    auto* reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, root, area.x, area.y, area.width, area.height, ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        nullptr);
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    if (!reply)
        return std::nullopt;
    std::free(reply);
    return RawImage{area.width, area.height, area.width * 4, static_cast<std::uint8_t*>(address),
                    std::move(owner)};
}

std::optional<RawImage> grab_plain(xcb_connection_t* connection, xcb_window_t root,
                                   const PixelRect& area) {
    auto* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, area.x, area.y, area.width,
                      area.height, ~0u),
        nullptr);
    if (!reply)
        return std::nullopt;
    std::shared_ptr<void> owner(reply, std::free);
    if (xcb_get_image_data_length(reply) < area.width * area.height * 4)
        return std::nullopt;
    return RawImage{area.width, area.height, area.width * 4, xcb_get_image_data(reply),
                    std::move(owner)};
}

// The fourth byte is padding the server leaves undefined; off-monitor parts become black.
void finish(RawImage& image, const PixelRect& area, const std::vector<PixelRect>& monitors) {
    std::vector<std::pair<int, int>> spans; // visible [begin, end) per row, reused
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.pixels + std::size_t(y) * image.stride);
        spans.clear();
        for (const auto& m : monitors) {
            const int desktop_y = area.y + y;
            if (desktop_y < m.y || desktop_y >= m.y + m.height)
                continue;
            const int begin = std::max(m.x - area.x, 0);
            const int end = std::min(m.x + m.width - area.x, image.width);
            if (begin < end)
                spans.emplace_back(begin, end);
        }
        std::sort(spans.begin(), spans.end());
        int x = 0;
        for (const auto& [begin, end] : spans) {
            if (begin > x)
                std::fill(row + x, row + begin, 0xff000000u);
            for (int i = std::max(begin, x); i < end; ++i)
                row[i] |= 0xff000000u;
            x = std::max(x, end);
        }
        if (x < image.width)
            std::fill(row + x, row + image.width, 0xff000000u);
    }
}

} // namespace

std::optional<RawImage> grab_desktop(void* native_display, const PixelRect& area,
                                     const std::vector<PixelRect>& monitors) {
    auto* connection = static_cast<xcb_connection_t*>(native_display);
    if (!connection || area.width <= 0 || area.height <= 0)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root_is_bgrx(connection, screen))
        return std::nullopt;
    std::optional<RawImage> image;
    if (shm_available(connection))
        image = grab_shm(connection, screen->root, area);
    if (!image)
        image = grab_plain(connection, screen->root, area);
    if (image)
        finish(*image, area, monitors);
    return image;
}

} // namespace glimbrel::platform
