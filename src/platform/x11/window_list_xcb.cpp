/*
 * Finds the windows on screen, topmost first, and the active one, each as a frame with a title.
 * Both queries first ask for the window manager's stacking list: when it has entries, its clients
 * are used and their frames widened by the manager's decoration; when it is empty, the root's
 * children and the input focus take its place. Nothing is cached, and a window may vanish between
 * two requests, so a null reply counts as no window or no value.
 */
#include "platform/x11/xcb_parts.h"

#include <cstdlib>
#include <cstring>

namespace glimbrel::platform::x11 {
namespace {

// The caller has to free an xcb reply; this pointer does so on every way out and may hold null.
template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

xcb_window_t root_of(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// None when no client has made the atom: then no window can carry it either.
xcb_atom_t existing_atom(xcb_connection_t* connection, const char* name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Empty when the property is missing, of another type or not stored in 32-bit units, so callers
// check the size before they index.
std::vector<std::uint32_t> values_32(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type) {
    if (property == XCB_ATOM_NONE)
        return {};
    // The length is asked for in units of 4 bytes, at most 65536 values, but reported in bytes: 12
    // bytes make 3 values.
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

std::string text_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type) {
    // None as a type means any type to the server, so without this test a missing UTF8_STRING atom
    // would let text of any type through.
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return {};
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get())};
}

std::string title_of(xcb_connection_t* connection, xcb_window_t window) {
    std::string title = text_property(connection, window, existing_atom(connection, "_NET_WM_NAME"),
                                      existing_atom(connection, "UTF8_STRING"));
    return title.empty() ? text_property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)
                         : title;
}

// A window on screen, its frame widened by the extents the window manager draws around it.
// Nothing for a window that is not viewable (unmapped, minimised, on another workspace).
std::optional<DesktopWindow> viewable(xcb_connection_t* connection, xcb_window_t window,
                                      bool managed) {
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    // An unmanaged window with override_redirect, such as a menu or tooltip, is left out; a client
    // of the manager is taken whatever that flag says.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT ||
        (!managed && attributes->override_redirect))
        return std::nullopt;
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry's own x and y count from the parent, which is the manager's frame once a client
    // is reparented; hence the separate request.
    const auto origin = window_origin(connection, window);
    if (!geometry || !origin || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    // The border lies outside origin and size: origin (100, 80), size 300 × 200 and border 2 give
    // a frame at (98, 78) of 304 × 204.
    const int border = geometry->border_width;
    PixelRect frame{origin->x - border, origin->y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border};
    if (managed) {
        // left, right, top, bottom
        const auto extents = values_32(
            connection, window, existing_atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        // With origin (100, 80), size 300 × 200, no border and extents 1, 1, 30, 1 the frame
        // becomes (99, 50), 302 × 231. Any other number of values leaves it as it was.
        if (extents.size() == 4) {
            frame.x -= int(extents[0]);
            frame.y -= int(extents[2]);
            frame.width += int(extents[0] + extents[1]);
            frame.height += int(extents[2] + extents[3]);
        }
    }
    return DesktopWindow{frame, title_of(connection, window)};
}

// A window manager that runs names a window of its own that names itself; the root's
// properties outlive one that quit.
bool window_manager_runs(xcb_connection_t* connection) {
    const xcb_atom_t check = existing_atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto named = values_32(connection, root_of(connection), check, XCB_ATOM_WINDOW);
    if (named.empty() || named[0] == XCB_WINDOW_NONE)
        return false;
    // An id left behind by a manager that quit names no window now, or one that does not point to
    // itself; either fails here.
    const auto itself = values_32(connection, named[0], check, XCB_ATOM_WINDOW);
    return !itself.empty() && itself[0] == named[0];
}

// The window manager's clients, bottom first; empty without a window manager.
std::vector<std::uint32_t> stacking(xcb_connection_t* connection) {
    if (!window_manager_runs(connection))
        return {};
    return values_32(connection, root_of(connection),
                     existing_atom(connection, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

// The children of the root window, bottom first.
std::vector<xcb_window_t> top_level_tree(xcb_connection_t* connection) {
    const auto tree = owned(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root_of(connection)), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The child of the root window that holds `window`.
xcb_window_t top_level_of(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = root_of(connection);
    // Each step up costs a round trip, and the bound ends the climb after 64. Starting at the root
    // gives None, since the root has no parent.
    for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE; ++depth) {
        const auto tree =
            owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

std::vector<DesktopWindow> desktop_windows(xcb_connection_t* connection) {
    std::vector<std::uint32_t> windows = stacking(connection);
    // Also false when a manager runs but lists no clients; the root's children are searched then
    // too.
    const bool managed = !windows.empty();
    if (!managed)
        windows = top_level_tree(connection);
    std::vector<DesktopWindow> found;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto window = viewable(connection, *it, managed))
            found.push_back(std::move(*window));
    return found;
}

std::optional<DesktopWindow> active_window(xcb_connection_t* connection) {
    if (!stacking(connection).empty()) {
        const auto active =
            values_32(connection, root_of(connection),
                      existing_atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        if (active.empty() || active[0] == XCB_WINDOW_NONE)
            return std::nullopt;
        return viewable(connection, active[0], true);
    }
    const auto focus =
        owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // None and PointerRoot name no window.
    if (!focus || focus->focus <= XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == root_of(connection))
        return std::nullopt;
    // The focus may lie in a child deep inside the program's window, so its top-level ancestor is
    // taken. If the climb gives None, the attributes request fails and the result is empty.
    return viewable(connection, top_level_of(connection, focus->focus), false);
}

} // namespace glimbrel::platform::x11
