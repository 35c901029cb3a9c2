// Grabs of the real desktop (an X display of known size and colour under Wine) with a
// window of known pixels on it, and the window calls that keep the program's own windows
// out of a grab or bring them back.
#include "platform/backend.h"
#include "platform/win32/win32_parts.h"

#include "check.h"
#include "support.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace glimbrel::platform;

// The test window's rectangle in desktop coordinates. LEFT and TOP leave room for the 10 pixel
// margin one test grabs around it, and the even size splits into exact quadrants of 32 by 24
// pixels.
constexpr int LEFT = 100;
constexpr int TOP = 80;
constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
// Quadrants of the test window: top left, top right, bottom left, bottom right.
constexpr COLORREF QUADRANTS[] = {RGB(200, 30, 40), RGB(20, 180, 60), RGB(30, 40, 210),
                                  RGB(250, 250, 250)};

// A COLORREF keeps red in its lowest byte, while pixel() yields alpha, red, green, blue from the
// top byte down, so red and blue change places and alpha is set to opaque: RGB(200, 30, 40)
// becomes 0xffc81e28.
std::uint32_t argb(COLORREF c) {
    return 0xff000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
           GetBValue(c);
}

constexpr std::uint32_t BLACK = 0xff000000u;

// The variable holds the colour as hexadecimal RRGGBB, so "204060" gives 0xff204060, ready to
// compare with pixel().
std::uint32_t root_color() {
    return 0xff000000u |
           std::strtoul(support::environment("GLIMBREL_TEST_ROOT_COLOR").c_str(), nullptr, 16);
}

// The variable holds x, y, width and height separated by commas, such as "0,0,1280,800". The
// checks thus compare the backend with numbers it did not supply itself.
PixelRect known_desktop() {
    PixelRect r;
    std::sscanf(support::environment("GLIMBREL_TEST_DESKTOP").c_str(), "%d,%d,%d,%d", &r.x, &r.y,
                &r.width, &r.height);
    return r;
}

// Rows lie stride bytes apart and each pixel takes four bytes, stored as blue, green, red, alpha.
// With a stride of 256, pixel (3, 2) starts at byte 524. Nothing checks the range, so x and y must
// lie inside the image.
std::uint32_t pixel(const RawImage& image, int x, int y) {
    const std::uint8_t* p = image.pixels + std::size_t(y) * image.stride + std::size_t(x) * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

LRESULT CALLBACK paint_quadrants(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    // BeginPaint also marks the window as painted; without it Windows would keep sending WM_PAINT
    // and pump() would not run out of messages.
    HDC dc = BeginPaint(window, &paint);
    for (int i = 0; i < 4; ++i) {
        // i % 2 is the column and i / 2 the row, matching the order of QUADRANTS: i = 1 gives (32,
        // 0) to (64, 24), i = 2 gives (0, 24) to (32, 48). FillRect leaves out the right and
        // bottom edges, so the quadrants meet without overlapping.
        const RECT r{(i % 2) * WIDTH / 2, (i / 2) * HEIGHT / 2, (i % 2 + 1) * WIDTH / 2,
                     (i / 2 + 1) * HEIGHT / 2};
        HBRUSH brush = CreateSolidBrush(QUADRANTS[i]);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &paint);
    return 0;
}

HWND make_window(int left, int top) {
    // The class is registered on the first call only, since registering the same name twice fails.
    // A failure is remembered as 0, and each later call then returns null as well.
    static const ATOM atom = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = paint_quadrants;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"GlimbrelGrabTest";
        return RegisterClassW(&window_class);
    }();
    if (!atom)
        return nullptr;
    // A popup without a frame has a client area as large as the window, so the quadrants start
    // exactly at left, top and fill WIDTH by HEIGHT.
    return CreateWindowExW(WS_EX_TOOLWINDOW, L"GlimbrelGrabTest", L"grab test",
                           WS_POPUP | WS_VISIBLE, left, top, WIDTH, HEIGHT, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The test windows belong to this thread and are painted only while it dispatches their messages,
// so waits go through here instead of a bare Sleep. The body runs at least once, even for 0 ms.
void pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() < end);
}

// The choice is made on first use and kept until the program ends, so the tests share one backend
// and the reference stays valid.
const Backend& backend() {
    static const BackendChoice choice = choose_backend(nullptr, "");
    return *choice.backend;
}

// By default the whole display counts as one monitor. A test passes its own list to leave part of
// the area uncovered.
std::optional<RawImage> grab(const PixelRect& area,
                             const std::vector<PixelRect>& monitors = {known_desktop()}) {
    return backend().grab_desktop(area, monitors);
}

// The X server shows a new window a little later; waits until its pixels are on screen.
bool window_on_screen() {
    // Up to 100 rounds of at least 20 ms, so about two seconds or more before giving up. The first
    // and the last pixel must both be right, so a window painted only in part does not pass.
    for (int i = 0; i < 100; ++i) {
        pump(20);
        if (auto image = grab({LEFT, TOP, WIDTH, HEIGHT});
            image && pixel(*image, WIDTH - 1, HEIGHT - 1) == argb(QUADRANTS[3]) &&
            pixel(*image, 0, 0) == argb(QUADRANTS[0]))
            return true;
    }
    return false;
}

void the_virtual_desktop_is_the_display() {
    const PixelRect desktop = win32::virtual_desktop();
    const PixelRect known = known_desktop();
    CHECK_EQ(desktop.x, known.x);
    CHECK_EQ(desktop.y, known.y);
    CHECK_EQ(desktop.width, known.width);
    CHECK_EQ(desktop.height, known.height);
}

void a_grab_holds_the_pixels_on_screen() {
    HWND window = make_window(LEFT, TOP);
    CHECK(window_on_screen());
    // Ten pixels more on each side: 84 by 68 pixels from (90, 70), so that the grab also shows the
    // desktop around the window.
    const PixelRect area{LEFT - 10, TOP - 10, WIDTH + 20, HEIGHT + 20};
    const auto image = grab(area);
    CHECK(image.has_value());
    if (!image)
        return;
    CHECK_EQ(image->width, area.width);
    CHECK_EQ(image->height, area.height);
    // Rows follow each other without padding: 84 * 4 = 336 bytes.
    CHECK_EQ(image->stride, area.width * 4);
    // Every pixel: the window's quadrants inside it, the desktop's colour around it.
    int wrong = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            // From image to window coordinates; wx runs from -10 to 73, and the window covers 0 to
            // 63.
            const int wx = x - 10;
            const int wy = y - 10;
            const bool inside = wx >= 0 && wy >= 0 && wx < WIDTH && wy < HEIGHT;
            // Each comparison counts as 0 or 1: (40, 30) is right of 32 and below 24, so the index
            // is 1 + 2 = 3, the bottom right quadrant.
            const std::uint32_t expected =
                inside ? argb(QUADRANTS[(wx >= WIDTH / 2) + 2 * (wy >= HEIGHT / 2)]) : root_color();
            // Counted here and checked once after the loops, so a bad grab does not fail thousands
            // of checks.
            wrong += pixel(*image, x, y) != expected;
        }
    CHECK_EQ(wrong, 0);
    CHECK_EQ(pixel(*image, 10, 10), argb(QUADRANTS[0]));
    CHECK_EQ(pixel(*image, 0, 0), root_color());
    const auto origin = backend().window_origin(reinterpret_cast<std::uintptr_t>(window));
    CHECK(origin && origin->x == LEFT && origin->y == TOP);
    DestroyWindow(window);
}

// Parts of the area off the desktop, or on none of the monitors given, are black.
void pixels_off_the_monitors_are_black() {
    const PixelRect known = known_desktop();
    // The area starts 8 pixels left of the desktop and 6 above it, so image pixel (8, 6) is the
    // desktop's first. Column 7 and row 5 are the last ones outside.
    const auto corner = grab({known.x - 8, known.y - 6, 40, 30});
    CHECK(corner.has_value());
    if (corner) {
        CHECK_EQ(pixel(*corner, 7, 20), BLACK);
        CHECK_EQ(pixel(*corner, 20, 5), BLACK);
        CHECK_EQ(pixel(*corner, 8, 6), root_color());
        CHECK_EQ(pixel(*corner, 39, 29), root_color());
    }
    // One past the last column. The next grab starts 4 pixels before it, so its columns 0 to 3 are
    // on the desktop and 4 to 7 are off it.
    const int right = known.x + known.width;
    const auto edge = grab({right - 4, 10, 8, 4});
    CHECK(edge.has_value());
    if (edge) {
        CHECK_EQ(pixel(*edge, 3, 0), root_color());
        CHECK_EQ(pixel(*edge, 4, 0), BLACK);
    }
    // Here the monitor list sets the limit: the only monitor is 10 pixels wide, so column 9 still
    // shows the desktop and column 10 is black.
    const auto half = grab({0, 0, 20, 4}, {{0, 0, 10, known.height}});
    CHECK(half.has_value());
    if (half) {
        CHECK_EQ(pixel(*half, 9, 3), root_color());
        CHECK_EQ(pixel(*half, 10, 3), BLACK);
    }
    // An area without width gives no image at all, not an empty one.
    CHECK(!grab({0, 0, 0, 10}).has_value());
}

// Wine refuses SetWindowDisplayAffinity (error 8), so only the refusal can be seen here:
// the window keeps its setting and the caller hides its windows instead.
void own_windows_can_be_excluded_from_grabs() {
    HWND window = make_window(LEFT, TOP);
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    CHECK(window_on_screen());
    CHECK(backend().capture_exclusion_available()); // the prefix runs as Windows 10 22H2
    // Asks the system directly whether it accepts the call, to know which outcome to expect from
    // the backend. WDA_NONE is a new window's setting, so the question changes nothing.
    const bool system_excludes = SetWindowDisplayAffinity(window, WDA_NONE);
    const auto previous = backend().exclude_from_capture(handle);
    // Starts as a value other than the expected ones, so a read that wrote nothing would show.
    DWORD affinity = 0xff;
    CHECK(GetWindowDisplayAffinity(window, &affinity));
    if (system_excludes) {
        CHECK(previous.has_value() && *previous == 0u);
        CHECK_EQ(affinity, DWORD(0x11));
        backend().restore_capture_setting(handle, previous.value_or(0));
        CHECK(GetWindowDisplayAffinity(window, &affinity));
    } else {
        CHECK(!previous.has_value());
    }
    // Holds on both paths: the setting was restored, or the refused call never changed it.
    CHECK_EQ(affinity, DWORD(0));
    CHECK(!backend().exclude_from_capture(0).has_value());
    DestroyWindow(window);
}

void the_overlay_takes_the_foreground_and_frees_the_cursor() {
    HWND overlay = make_window(LEFT, TOP);
    HWND other = make_window(LEFT + 200, TOP);
    pump(200);
    // The other window takes the foreground first, so that the overlay has something to take it
    // from.
    SetForegroundWindow(other);
    pump(50);
    CHECK(GetForegroundWindow() == other);
    // The cursor is confined to 10 by 10 pixels, which force_foreground has to undo.
    RECT clip{LEFT + 200, TOP, LEFT + 210, TOP + 10};
    CHECK(ClipCursor(&clip));
    backend().force_foreground(reinterpret_cast<std::uintptr_t>(overlay));
    pump(50);
    CHECK(GetForegroundWindow() == overlay);
    CHECK(GetActiveWindow() == overlay);
    RECT now{};
    CHECK(GetClipCursor(&now));
    const PixelRect desktop = known_desktop();
    // A cursor that is not confined reports the whole desktop as its clip rectangle, with right
    // and bottom one past the last pixel.
    CHECK_EQ(now.left, LONG(desktop.x));
    CHECK_EQ(now.top, LONG(desktop.y));
    CHECK_EQ(now.right, LONG(desktop.x + desktop.width));
    CHECK_EQ(now.bottom, LONG(desktop.y + desktop.height));
    DestroyWindow(other);
    DestroyWindow(overlay);
}

void a_hidden_window_comes_back_without_taking_the_focus() {
    HWND window = make_window(LEFT, TOP);
    HWND other = make_window(LEFT + 200, TOP);
    // The window must have been seen on screen first, or its absence after hiding would prove
    // nothing.
    CHECK(window_on_screen());
    ShowWindow(window, SW_HIDE);
    SetForegroundWindow(other);
    pump(200);
    const auto gone = grab({LEFT, TOP, WIDTH, HEIGHT});
    CHECK(gone && pixel(*gone, 0, 0) == root_color());
    backend().show_without_activating(reinterpret_cast<std::uintptr_t>(window));
    CHECK(IsWindowVisible(window));
    CHECK(window_on_screen());
    // Checked after the wait for the pixels, so an activation that arrives late is noticed too.
    CHECK(GetForegroundWindow() == other);
    DestroyWindow(other);
    DestroyWindow(window);
}

} // namespace

int wmain() {
    return check::run({
        {"the virtual desktop is the display", the_virtual_desktop_is_the_display},
        {"a grab holds the pixels on screen", a_grab_holds_the_pixels_on_screen},
        {"pixels off the monitors are black", pixels_off_the_monitors_are_black},
        {"own windows can be excluded from grabs", own_windows_can_be_excluded_from_grabs},
        {"the overlay takes the foreground and frees the cursor",
         the_overlay_takes_the_foreground_and_frees_the_cursor},
        {"a hidden window comes back without taking the focus",
         a_hidden_window_comes_back_without_taking_the_focus},
    });
}
