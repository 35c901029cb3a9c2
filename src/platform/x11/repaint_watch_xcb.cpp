// Drawing on the screen as the Damage extension reports it for the root window: every
// rectangle drawn, whether by a program into a window below or by a compositing manager.
// The reports come on a connection of their own, so the toolkit's event queue never sees
// them; it stays open for the next capture. The unmapping of each window watched comes on
// that connection too, in the server's order: what is reported after it was drawn after
// the window left, even when the program below was quicker than this one to look.
#include "platform/compositor.h"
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

// The parts of `areas` that a mapped window still covers. Elsewhere only the root is left,
// whose background the server paints itself while it handles the unmapping; without a
// compositing manager nothing more is drawn there.
std::vector<PixelRect> over_windows(xcb_connection_t* connection, xcb_window_t root,
                                    const std::vector<PixelRect>& areas) {
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return areas;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // Every request first, then the replies: one round trip for all windows.
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (int i = 0; i < count; ++i)
        asked.emplace_back(xcb_get_window_attributes(connection, children[i]),
                           xcb_get_geometry(connection, children[i]));
    std::free(tree);
    std::vector<PixelRect> covered;
    for (const auto& [attributes_cookie, geometry_cookie] : asked) {
        auto* attributes = xcb_get_window_attributes_reply(connection, attributes_cookie, nullptr);
        auto* geometry = xcb_get_geometry_reply(connection, geometry_cookie, nullptr);
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            const int border = 2 * geometry->border_width;
            const PixelRect window{geometry->x, geometry->y, geometry->width + border,
                                   geometry->height + border};
            for (const PixelRect& a : areas)
                if (overlap(a, window)) {
                    const int x = std::max(a.x, window.x);
                    const int y = std::max(a.y, window.y);
                    covered.push_back({x, y, std::min(a.x + a.width, window.x + window.width) - x,
                                       std::min(a.y + a.height, window.y + window.height) - y});
                }
        }
        std::free(attributes);
        std::free(geometry);
    }
    return covered;
}

class DamageWatch final : public RepaintWatch {
  public:
    DamageWatch(const Watcher& watcher, xcb_connection_t* connection)
        : watcher_(watcher), connection_(connection),
          root_(xcb_setup_roots_iterator(xcb_get_setup(watcher.connection)).data->root),
          damage_(xcb_generate_id(watcher.connection)),
          compositing_(compositing_active(connection)) {
        xcb_damage_create(watcher_.connection, damage_, root_,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // A new damage object reports the whole window first; that report and whatever
        // came before it are read with the round trip's reply and dropped.
        round_trip(watcher_.connection);
        discard_queued();
    }
    ~DamageWatch() override {
        // Windows that are gone by now answer with an error, read and dropped below.
        const std::uint32_t none = 0;
        for (const Area& area : areas_)
            xcb_change_window_attributes(watcher_.connection, area.window, XCB_CW_EVENT_MASK,
                                         &none);
        xcb_damage_destroy(watcher_.connection, damage_);
        round_trip(watcher_.connection);
        discard_queued();
    }

    std::size_t add(std::uintptr_t window, const PixelRect& area) override {
        const auto id = static_cast<xcb_window_t>(window);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(watcher_.connection, id, XCB_CW_EVENT_MASK, &mask);
        // The selection is in place before the toolkit's next request is handled.
        round_trip(watcher_.connection);
        read_reports();
        areas_.push_back({id, {area}, false, false});
        return areas_.size() - 1;
    }

    bool repainted(std::size_t index) override {
        read_reports();
        Area& area = areas_.at(index);
        if (!area.off)
            return false;
        if (!area.reduced) {
            // Without a compositing manager, the server painted the root's background as it
            // took the window off; nothing more comes there.
            if (!compositing_)
                area.rest = over_windows(connection_, root_, area.rest);
            area.reduced = true;
        }
        return area.rest.empty();
    }

  private:
    struct Area {
        xcb_window_t window;
        std::vector<PixelRect> rest; // not drawn over since the window left
        bool off;
        bool reduced;
    };

    void read_reports() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(watcher_.connection)) {
            const auto type = event->response_type & 0x7f;
            if (type == watcher_.notify_event) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (notify->damage == damage_)
                    for (Area& area : areas_)
                        if (area.off)
                            subtract(area.rest, {notify->area.x, notify->area.y, notify->area.width,
                                                 notify->area.height});
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                for (Area& area : areas_)
                    area.off |= area.window == unmap->window;
            }
            std::free(event);
        }
    }
    void discard_queued() {
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(watcher_.connection))
            std::free(event);
    }

    const Watcher& watcher_;
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_damage_damage_t damage_;
    bool compositing_;
    std::vector<Area> areas_;
};

} // namespace

std::unique_ptr<RepaintWatch> watch_repaint(xcb_connection_t* connection) {
    const Watcher& w = watcher();
    if (!w.connection || xcb_connection_has_error(w.connection))
        return nullptr;
    return std::make_unique<DamageWatch>(w, connection);
}

} // namespace glimbrel::platform::x11
