#include "platform/backend.h"

#include "platform/null/null_backend.h"
#ifdef _WIN32
#include "platform/win32/win32_backend.h"
#else
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"
#endif

namespace glimbrel::platform {
namespace {

struct BackendRow {
    const char* name;
    // Why the backend runs when the loader picks it, and why it cannot run; empty for a
    // backend that runs anywhere.
    const char* found;
    const char* missing;
    // What the program goes without on this backend; empty when nothing.
    const char* limits;
    // Nothing when the backend cannot run on this display.
    std::unique_ptr<Backend> (*make)(void* native_display);
};

std::unique_ptr<Backend> make_null(void*) {
    return make_null_backend();
}

// In the order the loader tries them; the last one runs anywhere.
constexpr BackendRow BACKENDS[] = {
#ifdef _WIN32
    {"win32", "the Windows desktop shows a monitor", "the Windows session shows no monitor", "",
     &make_win32_backend},
#else
    // Before x11: under Wayland the toolkit may hold an Xwayland connection that sees no
    // Wayland window.
    {"wayland", "the session is a Wayland session", "the session is not a Wayland session", "",
     &make_wayland_backend},
    {"x11", "an X connection is open", "there is no X connection", "", &make_x11_backend},
#endif
    {"null", "", "", "screen grabs and global hotkeys are unavailable", &make_null},
};

const BackendRow* find_row(std::string_view name) {
    for (const auto& row : BACKENDS)
        if (name == row.name)
            return &row;
    return nullptr;
}

std::string known_names() {
    std::string names;
    for (const auto& row : BACKENDS)
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

BackendChoice chosen(std::unique_ptr<Backend> backend, const BackendRow& row, std::string why,
                     bool request_failed) {
    std::string note = "platform backend: " + std::string(row.name) + " (" + why + ")";
    const std::string limits = *row.limits ? std::string(row.limits) : backend->limits();
    if (!limits.empty())
        note += ": " + limits;
    return {std::move(backend), std::move(note), request_failed || !limits.empty()};
}

} // namespace

BackendChoice choose_backend(void* native_display, std::string_view requested) {
    const std::string request = std::string(BACKEND_VARIABLE) + "=" + std::string(requested);
    std::string why;
    if (!requested.empty()) {
        const BackendRow* row = find_row(requested);
        if (!row) {
            why = request + " names no backend (known: " + known_names() + "); ";
        } else if (auto backend = row->make(native_display)) {
            return chosen(std::move(backend), *row, request, false);
        } else {
            why = request + " cannot run; ";
        }
    }
    // The last row runs anywhere, so the search always ends on a backend.
    std::string missing;
    const BackendRow* row = BACKENDS;
    std::unique_ptr<Backend> backend;
    for (; !(backend = row->make(native_display)); ++row)
        missing += (missing.empty() ? "" : ", ") + std::string(row->missing);
    why += *row->found ? row->found : missing;
    return chosen(std::move(backend), *row, std::move(why), !requested.empty());
}

} // namespace glimbrel::platform
