#include "capture/capture_session.h"

#include "capture/capture_screen.h"
#include "capture/countdown.h"
#include "capture/desktop_layout.h"
#include "capture/region_selector.h"
#include "capture/scrolling_capture.h"
#include "capture/window_snap.h"
#include "core/logging.h"
#include "core/settings_keys.h"
#include "platform/capture_exclusion.h"
#include "platform/desktop_windows.h"
#include "platform/heap.h"
#include "platform/native_window.h"
#include "platform/screen_grab.h"

#include <QApplication>
#include <QBackingStore>
#include <QTimer>

#include <algorithm>
#include <array>

namespace glimbrel::capture {
namespace {

QRect to_qrect(const platform::PixelRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// The focused window, its frame on the picture, whose (0, 0) is the desktop's top-left corner.
std::optional<std::pair<QRect, QString>> focused_window() {
    const auto window = platform::active_window();
    if (!window)
        return std::nullopt;
    return std::pair(to_qrect(window->frame).translated(-desktop_layout().bounds.topLeft()),
                     QString::fromStdString(window->title));
}

settings::Record loaded_settings() {
    try {
        return settings::load_settings();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("capture settings unreadable: {}", log::describe(e));
        return settings::default_settings();
    }
}

// The hint shows on this many overlays, then never again.
constexpr long long HINT_USES = 3;

// Counts one more overlay that showed the hint, in the file, so that a restart goes on
// counting.
void count_hint_shown() {
    try {
        settings::Record record = settings::load_settings_without_secrets();
        settings::set(record, settings::Key::overlay_hints_shown,
                      settings::get_int(record, settings::Key::overlay_hints_shown) + 1);
        settings::save_settings(record);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("overlay hint count not saved: {}", log::describe(e));
    }
}

// Qt still reports a minimized window as visible, hence the second test.
bool shown(const QWidget* w) {
    return w->isVisible() && !w->isMinimized();
}

// Qt draws the tray icon on X11 in a top-level window of its own, docked into the tray
// host; unmapped, it leaves the tray for good.
bool is_tray_icon(const QWidget* w) {
    return w->inherits("QSystemTrayIconSys");
}

// A window taken off the screen for a grab, and how it was.
struct Hidden {
    QPointer<QWidget> window;
    QRect geometry;
    bool active = false;
};

void show_again(const Hidden& hidden) {
    QWidget* window = hidden.window;
    // The QPointer is null if the window was destroyed while it was hidden.
    if (!window)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating, !hidden.active);
    window->show();
    // Cleared again so that later shows of this window activate it as usual.
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (!hidden.active)
        platform::show_without_activating(window->winId());
    // A window manager may place a window anew when it is mapped again.
    if (window->geometry() != hidden.geometry)
        window->setGeometry(hidden.geometry);
    if (hidden.active)
        window->activateWindow();
    window->update();
}

} // namespace

const char* capture_type(CaptureMode mode) {
    return mode_row(mode).capture_type;
}

CaptureSession::CaptureSession(QObject* parent) : QObject(parent) {
    _release_timer.setSingleShot(true);
    _release_timer.setInterval(KEEP_AFTER_CAPTURE_MS);
    connect(&_release_timer, &QTimer::timeout, this, &CaptureSession::_release_kept);
}

// Defined here, where RegionSelector is a complete type, as the unique_ptr needs to delete it.
CaptureSession::~CaptureSession() = default;

void CaptureSession::close_before_grab(QWidget* menu) {
    _menus << menu;
    _settle.watch_hiding(menu);
}

bool CaptureSession::_refuse_capture() const {
    if (!_capture_in_progress && !_countdown && !_scrolling)
        return false;
    log::get("glimbrel")->info("Capture already in progress — ignoring re-entrant request");
    return true;
}

void CaptureSession::start(CaptureRequest request) {
    const Take take = mode_row(request.mode).take;
    if (take == Take::last_region && !_last_region) {
        emit no_previous_area();
        return;
    }
    if (_refuse_capture())
        return;
    if (request.delay_s > 0) {
        auto* countdown = new Countdown(request.delay_s);
        _countdown.reset(countdown);
        connect(countdown, &Countdown::finished, this, [this, request]() mutable {
            // Off the screen before the grab, which waits until the desktop is drawn again.
            _settle.leaving(_countdown.get(), ScreenSettle::MENU_WAIT_MS);
            _countdown->hide();
            _countdown.release()->deleteLater();
            request.delay_s = 0;
            _capture_now(std::move(request));
        });
        return;
    }
    _capture_now(std::move(request));
}

void CaptureSession::_capture_now(CaptureRequest request) {
    const Take take = mode_row(request.mode).take;
    // The focus is read before the grab: hiding the program's own windows may move it.
    std::optional<QRect> area = take == Take::last_region ? _last_region : std::nullopt;
    QString focused_title;
    if (take == Take::focused_window) {
        const auto focused = focused_window();
        if (!focused) {
            emit capture_failed("No window has the keyboard focus: click the window to capture, "
                                "then try again, or use \"Capture window\".");
            return;
        }
        std::tie(area, focused_title) = *focused;
    }
    request.settings = loaded_settings();
    if (selects_region(request.mode))
        _selector_window(true);
    const settings::Record settings = request.settings;
    _perform_capture([this, request = std::move(request), area, focused_title](
                         const QImage& image) { _on_picture(image, request, area, focused_title); },
                     settings);
}

void CaptureSession::_on_picture(const QImage& image, CaptureRequest request,
                                 const std::optional<QRect>& area, const QString& focused_title) {
    if (selects_region(request.mode)) {
        _show_region_selector(image, std::move(request));
    } else if (!area) {
        emit captured(image, request, {});
    } else if (const QRect on_picture = area->intersected(image.rect()); !on_picture.isEmpty()) {
        // A smaller desktop keeps what of the rectangle lies on it.
        request.area = on_picture;
        const bool focused = mode_row(request.mode).take == Take::focused_window;
        emit captured(image.copy(on_picture), request,
                      focused ? focused_title : _title_of(on_picture));
    } else if (mode_row(request.mode).take == Take::last_region) {
        emit no_previous_area();
    } else {
        emit capture_failed("The focused window lies outside the desktop.");
    }
}

void CaptureSession::_perform_capture(std::function<void(const QImage&)> on_complete,
                                      const settings::Record& settings) {
    if (_refuse_capture())
        return;
    _capture_in_progress = true;
    _release_timer.stop();
    struct Excluded {
        QPointer<QWidget> window;
        unsigned previous;
    };
    std::vector<Excluded> excluded;
    std::vector<Hidden> hidden;
    try {
        const bool exclusion = platform::capture_exclusion_available();
        const bool include_own =
            settings::get_bool(settings, settings::Key::capture_include_own_windows);
        const auto windows = QApplication::topLevelWidgets();
        if (exclusion)
            for (QWidget* w : windows) {
                if (!shown(w) || (include_own && !qobject_cast<RegionSelector*>(w)))
                    continue;
                try {
                    if (auto previous = platform::exclude_from_capture(w->winId()))
                        excluded.push_back({w, *previous});
                } catch (const std::exception&) {
                }
            }
        for (const QPointer<QWidget>& menu : _menus)
            if (menu && menu->isVisible())
                menu->hide();
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) {
            _settle.leaving(popup, ScreenSettle::MENU_WAIT_MS);
            popup->close();
        }
        // Without exclusion the windows leave the screen instead; an overlay still on
        // screen always does, or the new picture would show it.
        for (QWidget* w : windows)
            if (shown(w) && !is_tray_icon(w) &&
                ((!include_own && excluded.empty()) ||
                 (!exclusion && qobject_cast<RegionSelector*>(w)))) {
                hidden.push_back({w, w->geometry(), w->isActiveWindow()});
                _settle.leaving(w, qobject_cast<RegionSelector*>(w) ? ScreenSettle::MENU_WAIT_MS
                                                                    : ScreenSettle::WINDOW_WAIT_MS);
                w->hide();
            }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::sendPostedEvents();
    } catch (const std::exception& e) {
        log::get("glimbrel")->error("capture preparation failed\n{}", log::describe(e));
    }

    _settle.when_settled([this, on_complete = std::move(on_complete), excluded, hidden] {
        QImage image;
        QString failure;
        try {
            image = capture_screen();
            // The windows as they are on this picture, before the program's own come back.
            _windows = platform::desktop_windows();
        } catch (const platform::GrabCancelled&) {
        } catch (const std::exception& e) {
            log::get("glimbrel")->error("capture_screen failed\n{}", log::describe(e));
            failure = QString::fromStdString(e.what());
        }
        for (const auto& [window, previous] : excluded)
            if (window)
                try {
                    platform::restore_capture_setting(window->winId(), previous);
                } catch (const std::exception&) {
                }
        for (const Hidden& window : hidden)
            show_again(window);
        // Without a picture the request ends here, its automatic upload with it.
        if (!image.isNull()) {
            try {
                on_complete(image);
            } catch (const std::exception& e) {
                log::get("glimbrel")
                    ->error("capture on_complete callback failed\n{}", log::describe(e));
            }
        }
        _capture_in_progress = false;
        if (!_selecting)
            _release_timer.start();
        if (!failure.isEmpty())
            emit capture_failed(failure);
    });
}

void CaptureSession::_show_region_selector(const QImage& image, CaptureRequest request) {
    // The prefault thread writes into the overlay's buffer, which a new picture may resize.
    if (_prefaulted.valid())
        _prefaulted.get();
    _selector_window(false).set_image(image);
    _selector->set_windows(_windows_on_picture(),
                           mode_row(request.mode).take == Take::window_or_region);
    _selector->set_take_on_release(
        settings::get_bool(request.settings, settings::Key::take_selection_on_release));
    const bool hint =
        settings::get_int(request.settings, settings::Key::overlay_hints_shown) < HINT_USES;
    _selector->show_hint(hint);
    _selecting = std::move(request);
    _selector->present();
    if (hint)
        count_hint_shown();
    emit selector_shown(*_selecting);
}

RegionSelector& CaptureSession::_selector_window(bool prefault) {
    // The closed overlay of the last capture is used again: its window's buffers are
    // already in memory, which saves tens of milliseconds on a large desktop.
    if (_selector)
        return *_selector;
    _selector = std::make_unique<RegionSelector>(QImage());
    connect(_selector.get(), &RegionSelector::region_selected, this,
            [this](const QImage& image, const std::optional<QRect>& rect) {
                _on_region_selected(image, rect, false);
            });
    connect(
        _selector.get(), &RegionSelector::region_pinned, this,
        [this](const QImage& image, const QRect& rect) { _on_region_selected(image, rect, true); });
    connect(_selector.get(), &RegionSelector::cancelled, this, &CaptureSession::_on_cancel);
    _settle.watch_hiding(_selector.get());
    // Its buffer is sized now, not at the first paint, so that its fresh pages (33 MB at 4K)
    // come in beside the grab instead of after it. The window is not shown yet. Elsewhere
    // than on X11 the buffer is made only at the first paint (Wayland's is not there to
    // reach before).
    if (!prefault || QGuiApplication::platformName() != QLatin1String("xcb"))
        return *_selector;
    _selector->winId();
    if (QBackingStore* store = _selector->backingStore()) {
        store->resize(_selector->size());
        if (const auto* buffer = dynamic_cast<const QImage*>(store->paintDevice());
            buffer && !buffer->isNull())
            _prefaulted = std::async(std::launch::async, platform::prefault,
                                     const_cast<uchar*>(buffer->constBits()),
                                     std::size_t(buffer->sizeInBytes()));
    }
    return *_selector;
}

void CaptureSession::_on_region_selected(const QImage& image, const std::optional<QRect>& rect,
                                         bool pinned) {
    if (rect)
        _last_region = *rect;
    auto request = std::exchange(_selecting, std::nullopt);
    if (request) {
        request->area = rect;
        if (pinned)
            request->outcome = Outcome::pin;
    }
    if (request && !pinned && mode_row(request->mode).take == Take::scrolled_region) {
        // A click scrolls the whole desktop.
        _scroll(rect.value_or(image.rect()), std::move(*request));
        return;
    }
    _release_timer.start();
    if (request)
        emit captured(image, *request, rect ? _title_of(*rect) : QString());
}

std::vector<QRect> CaptureSession::_windows_on_picture() const {
    const QRect desktop = desktop_layout().bounds;
    std::vector<QRect> on_picture;
    for (const platform::DesktopWindow& window : _windows)
        on_picture.push_back(
            to_qrect(window.frame).intersected(desktop).translated(-desktop.topLeft()));
    return on_picture;
}

QString CaptureSession::_title_of(const QRect& rect) const {
    const auto index = window_of(rect, _windows_on_picture());
    return index ? QString::fromStdString(_windows[*index].title) : QString();
}

void CaptureSession::_scroll(const QRect& rect, CaptureRequest request) {
    const QRect area = rect.translated(desktop_layout().bounds.topLeft());
    const auto max_height =
        int(settings::get_int(request.settings, settings::Key::scrolling_max_height));
    _scrolling = std::make_unique<ScrollingCapture>(area, max_height);
    connect(
        _scrolling.get(), &ScrollingCapture::finished, this,
        [this, request, title = _title_of(rect)](const QImage& picture, const QString& message) {
            _scrolling.release()->deleteLater();
            _release_timer.start();
            if (picture.isNull()) {
                if (!message.isEmpty())
                    emit capture_failed(message);
                return;
            }
            if (!message.isEmpty())
                emit capture_notice(message);
            emit captured(picture, request, title);
        });
    // The first grab waits until the overlay is off the area.
    _settle.when_settled([this] {
        if (_scrolling)
            _scrolling->start();
    });
}

void CaptureSession::_on_cancel() {
    _selecting.reset();
    _release_timer.start();
}

void CaptureSession::_release_kept() {
    try {
        if (_prefaulted.valid())
            _prefaulted.get();
        if (_selector && !_selector->isVisible())
            _selector.reset();
        platform::release_grab_buffers();
        platform::return_free_heap();
    } catch (const std::exception& e) {
        log::get("glimbrel")->error("releasing capture memory failed\n{}", log::describe(e));
    }
}

} // namespace glimbrel::capture
