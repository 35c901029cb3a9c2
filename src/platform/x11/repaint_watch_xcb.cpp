// Drawing on the screen as the Damage extension reports it for the root window: every
// rectangle drawn, whether by a program into a window below or by a compositing manager.
// The reports come on a connection of their own, so the toolkit's event queue never sees
// them; it stays open for the next capture.
#include "platform/x11/xcb_parts.h"

#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>

namespace glimbrel::platform::x11 {
namespace {

void round_trip(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The connection for the reports and the code of its damage events; null when the server
// has no Damage extension or cannot be reached again.
struct Watcher {
    xcb_connection_t* connection = nullptr;
    std::uint8_t notify_event = 0;
};

Watcher open_watcher() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    const auto* ext = xcb_get_extension_data(connection, &xcb_damage_id);
    auto* version = ext && ext->present
                        ? xcb_damage_query_version_reply(
                              connection, xcb_damage_query_version(connection, 1, 1), nullptr)
                        : nullptr;
    std::free(version);
    if (!version) {
        xcb_disconnect(connection);
        return {};
    }
    return {connection, std::uint8_t(ext->first_event + XCB_DAMAGE_NOTIFY)};
}

const Watcher& watcher() {
    static const Watcher instance = open_watcher();
    return instance;
}

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// `areas` less `drawn`: each rectangle it overlaps is split into the up to four pieces
// around it.
void subtract(std::vector<PixelRect>& areas, const PixelRect& drawn) {
    std::vector<PixelRect> rest;
    for (const PixelRect& a : areas) {
        if (!overlap(a, drawn)) {
            rest.push_back(a);
            continue;
        }
        const int top = std::max(a.y, drawn.y);
        const int bottom = std::min(a.y + a.height, drawn.y + drawn.height);
        if (drawn.y > a.y)
            rest.push_back({a.x, a.y, a.width, drawn.y - a.y});
        if (a.y + a.height > bottom)
            rest.push_back({a.x, bottom, a.width, a.y + a.height - bottom});
        if (drawn.x > a.x)
            rest.push_back({a.x, top, drawn.x - a.x, bottom - top});
        if (a.x + a.width > drawn.x + drawn.width)
            rest.push_back(
                {drawn.x + drawn.width, top, a.x + a.width - drawn.x - drawn.width, bottom - top});
    }
    areas = std::move(rest);
}

class DamageWatch final : public RepaintWatch {
  public:
    DamageWatch(const Watcher& watcher, xcb_window_t root, std::vector<PixelRect> areas)
        : watcher_(watcher), areas_(std::move(areas)),
          damage_(xcb_generate_id(watcher.connection)) {
        xcb_damage_create(watcher_.connection, damage_, root,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // A new damage object reports the whole window first; that report and whatever
        // came before it are read with the round trip's reply and dropped. Reports from
        // here on are of drawing after the hiding.
        round_trip(watcher_.connection);
        discard_queued();
    }
    ~DamageWatch() override {
        xcb_damage_destroy(watcher_.connection, damage_);
        round_trip(watcher_.connection);
        discard_queued();
    }

    bool repainted() override {
        while (xcb_generic_event_t* event = xcb_poll_for_event(watcher_.connection)) {
            if ((event->response_type & 0x7f) == watcher_.notify_event) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (notify->damage == damage_)
                    subtract(areas_, {notify->area.x, notify->area.y, notify->area.width,
                                      notify->area.height});
            }
            std::free(event);
        }
        return areas_.empty();
    }

  private:
    void discard_queued() {
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(watcher_.connection))
            std::free(event);
    }

    const Watcher& watcher_;
    std::vector<PixelRect> areas_;
    xcb_damage_damage_t damage_;
};

} // namespace

std::unique_ptr<RepaintWatch> watch_repaint(xcb_connection_t* connection,
                                            const std::vector<PixelRect>& areas) {
    const Watcher& w = watcher();
    if (!w.connection || xcb_connection_has_error(w.connection))
        return nullptr;
    // The server has unmapped the windows and painted what it paints itself; what remains
    // is drawing by the programs below, which the watch sees.
    xcb_flush(connection);
    round_trip(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(w.connection)).data;
    return std::make_unique<DamageWatch>(w, screen->root, areas);
}

} // namespace glimbrel::platform::x11
