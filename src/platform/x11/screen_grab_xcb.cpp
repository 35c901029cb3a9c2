// One request for the root window: MIT-SHM when the server offers it (the server writes
// straight into memory we then hand out without a copy), the plain image request otherwise.
#include "platform/heap.h"
#include "platform/x11/xcb_parts.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace glimbrel::platform::x11 {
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

// Shared-memory segments stay attached and are reused: the first write into fresh memory
// costs a page fault per 4 KiB page, in the server and here (≈ 80 ms for a 4K desktop, against
// ≈ 10 ms for a grab into a segment used before). A screenshot holds its segment until the
// image is released, then the segment waits for the next grab.
struct Segment {
    xcb_connection_t* connection = nullptr;
    xcb_shm_seg_t id = 0;
    void* address = nullptr;
    std::size_t size = 0;
    bool in_use = false;
};

constexpr std::size_t KEPT_SEGMENTS = 2;

struct SegmentPool {
    std::mutex mutex;
    std::vector<Segment> segments;
};

SegmentPool& pool() {
    static SegmentPool instance;
    return instance;
}

// Detaches the segments no screenshot holds that `drop` picks; the caller holds the lock.
// Segments of a connection other than `live` are only unmapped: that connection may be gone.
template <typename Drop>
void drop_unused(SegmentPool& p, const Drop& drop, xcb_connection_t* live) {
    for (auto it = p.segments.begin(); it != p.segments.end();) {
        if (!it->in_use && drop(*it)) {
            if (it->connection == live)
                xcb_shm_detach(it->connection, it->id);
            shmdt(it->address);
            it = p.segments.erase(it);
        } else {
            ++it;
        }
    }
}

// A fresh segment attached to the server; with `keep` false it is detached from the server
// again after the one grab, so that freeing it needs no request.
std::optional<Segment> new_segment(xcb_connection_t* connection, std::size_t size) {
    const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmid < 0)
        return std::nullopt;
    void* address = shmat(shmid, nullptr, 0);
    // Marked for removal at once: the segment goes away with its last attachment.
    shmctl(shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
        return std::nullopt;
    // The pages made and mapped here in one call, not one fault at a time as the server
    // writes and as the pixels are read here afterwards (≈ 10 ms less at 4K).
    prefault(address, size);
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    if (xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, id, shmid, 0))) {
        std::free(error);
        shmdt(address);
        return std::nullopt;
    }
    return Segment{connection, id, address, size, false};
}

bool shm_get_image(xcb_connection_t* connection, xcb_window_t root, const PixelRect& area,
                   xcb_shm_seg_t segment) {
    auto* reply = xcb_shm_get_image_reply(connection,
                                          xcb_shm_get_image(connection, root, area.x, area.y,
                                                            area.width, area.height, ~0u,
                                                            XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                                          nullptr);
    std::free(reply);
    return reply != nullptr;
}

RawImage wrap(void* address, const PixelRect& area, std::shared_ptr<void> owner) {
    return RawImage{area.width, area.height, area.width * 4, static_cast<std::uint8_t*>(address),
                    std::move(owner)};
}

std::optional<RawImage> grab_shm(xcb_connection_t* connection, xcb_window_t root,
                                 const PixelRect& area) {
    const std::size_t size = std::size_t(area.width) * area.height * 4;
    auto& p = pool();
    std::optional<Segment> kept;
    {
        std::lock_guard lock(p.mutex);
        // Segments of another size or connection are of no more use.
        drop_unused(
            p, [&](const Segment& s) { return s.connection != connection || s.size != size; },
            connection);
        for (auto& s : p.segments)
            if (!s.in_use) {
                s.in_use = true;
                kept = s;
                break;
            }
        if (!kept && p.segments.size() < KEPT_SEGMENTS) {
            if ((kept = new_segment(connection, size))) {
                kept->in_use = true;
                p.segments.push_back(*kept);
            }
        }
    }
    if (kept) {
        std::shared_ptr<void> owner(kept->address, [](void* a) {
            std::lock_guard lock(pool().mutex);
            for (auto& s : pool().segments)
                if (s.address == a)
                    s.in_use = false;
        });
        if (!shm_get_image(connection, root, area, kept->id))
            return std::nullopt;
        return wrap(kept->address, area, std::move(owner));
    }

    // Every kept segment is still held by a screenshot: one of its own, for this grab only.
    auto once = new_segment(connection, size);
    if (!once)
        return std::nullopt;
    std::shared_ptr<void> owner(once->address, [](void* a) { shmdt(a); });
    const bool ok = shm_get_image(connection, root, area, once->id);
    xcb_shm_detach(connection, once->id);
    xcb_flush(connection);
    if (!ok)
        return std::nullopt;
    return wrap(once->address, area, std::move(owner));
}

std::optional<RawImage> grab_plain(xcb_connection_t* connection, xcb_window_t root,
                                   const PixelRect& area) {
    auto* reply = xcb_get_image_reply(connection,
                                      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                    area.x, area.y, area.width, area.height, ~0u),
                                      nullptr);
    if (!reply)
        return std::nullopt;
    std::shared_ptr<void> owner(reply, std::free);
    if (xcb_get_image_data_length(reply) < area.width * area.height * 4)
        return std::nullopt;
    return wrap(xcb_get_image_data(reply), area, std::move(owner));
}

} // namespace

std::optional<RawImage> grab_root(xcb_connection_t* connection, const PixelRect& area,
                                  const std::vector<PixelRect>& monitors) {
    if (area.width <= 0 || area.height <= 0)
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
        keep_monitor_pixels(*image, area, monitors);
    return image;
}

void release_grab_segments(xcb_connection_t* connection) {
    auto& p = pool();
    std::lock_guard lock(p.mutex);
    drop_unused(
        p, [](const Segment&) { return true; }, connection);
    xcb_flush(connection);
}

} // namespace glimbrel::platform::x11
