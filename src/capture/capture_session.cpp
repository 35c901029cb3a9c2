#include "capture/capture_session.h"

#include "capture/capture_screen.h"
#include "capture/desktop_layout.h"
#include "capture/region_selector.h"
#include "capture/scrolling_capture.h"
#include "core/logging.h"
#include "core/settings_keys.h"
#include "platform/capture_exclusion.h"
#include "platform/heap.h"
#include "platform/native_window.h"
#include "platform/screen_grab.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <array>

namespace glimbrel::capture {
namespace {

struct ModeRow {
    CaptureMode mode;
    const char* capture_type;
    bool selects_region;
};

constexpr std::array<ModeRow, 4> MODES = {{
    {CaptureMode::region, "region", true},
    {CaptureMode::fullscreen, "fullscreen", false},
    {CaptureMode::previous_area, "previous_area", false},
    {CaptureMode::scrolling, "scrolling", true},
}};

const ModeRow& row(CaptureMode mode) {
    return *std::find_if(MODES.begin(), MODES.end(),
                         [mode](const ModeRow& r) { return r.mode == mode; });
}

settings::Record loaded_settings() {
    try {
        return settings::load_settings();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("capture settings unreadable: {}", log::describe(e));
        return settings::default_settings();
    }
}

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
    if (!window)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating, !hidden.active);
    window->show();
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
    return row(mode).capture_type;
}

bool selects_region(CaptureMode mode) {
    return row(mode).selects_region;
}

CaptureSession::CaptureSession(QObject* parent) : QObject(parent) {
    _release_timer.setSingleShot(true);
    _release_timer.setInterval(KEEP_AFTER_CAPTURE_MS);
    connect(&_release_timer, &QTimer::timeout, this, &CaptureSession::_release_kept);
}

CaptureSession::~CaptureSession() = default;

void CaptureSession::close_before_grab(QWidget* menu) {
    _menus << menu;
    _settle.watch_hiding(menu);
}

bool CaptureSession::_refuse_capture() const {
    if (!_capture_in_progress && !_scrolling)
        return false;
    log::get("glimbrel")->info("Capture already in progress — ignoring re-entrant request");
    return true;
}

void CaptureSession::start(CaptureRequest request) {
    if (request.mode == CaptureMode::previous_area && !_last_region) {
        emit no_previous_area();
        return;
    }
    if (_refuse_capture())
        return;
    request.settings = loaded_settings();
    const settings::Record settings = request.settings;
    _perform_capture(
        [this, request = std::move(request)](const QImage& image) { _on_picture(image, request); },
        settings);
}

void CaptureSession::_on_picture(const QImage& image, CaptureRequest request) {
    if (selects_region(request.mode)) {
        _show_region_selector(image, std::move(request));
    } else if (request.mode != CaptureMode::previous_area) {
        emit captured(image, request);
    } else if (const QRect area = _last_region->intersected(image.rect()); !area.isEmpty()) {
        // A smaller desktop keeps what of the rectangle lies on it.
        emit captured(image.copy(area), request);
    } else {
        emit no_previous_area();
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
    // The closed overlay of the last capture is used again: its window's buffers are
    // already in memory, which saves tens of milliseconds on a large desktop.
    if (_selector) {
        _selector->set_image(image);
    } else {
        _selector = std::make_unique<RegionSelector>(image);
        connect(_selector.get(), &RegionSelector::region_selected, this,
                &CaptureSession::_on_region_selected);
        connect(_selector.get(), &RegionSelector::cancelled, this, &CaptureSession::_on_cancel);
        _settle.watch_hiding(_selector.get());
    }
    _selecting = std::move(request);
    _selector->present();
    emit selector_shown(*_selecting);
}

void CaptureSession::_on_region_selected(const QImage& image, const std::optional<QRect>& rect) {
    if (rect)
        _last_region = *rect;
    auto request = std::exchange(_selecting, std::nullopt);
    if (request && request->mode == CaptureMode::scrolling) {
        // A click scrolls the whole desktop.
        _scroll(rect.value_or(image.rect()), std::move(*request));
        return;
    }
    _release_timer.start();
    if (request)
        emit captured(image, *request);
}

void CaptureSession::_scroll(const QRect& rect, CaptureRequest request) {
    const QRect area = rect.translated(desktop_layout().bounds.topLeft());
    const auto max_height =
        int(settings::get_int(request.settings, settings::Key::scrolling_max_height));
    _scrolling = std::make_unique<ScrollingCapture>(area, max_height);
    connect(_scrolling.get(), &ScrollingCapture::finished, this,
            [this, request](const QImage& picture, const QString& message) {
                _scrolling.release()->deleteLater();
                _release_timer.start();
                if (picture.isNull()) {
                    if (!message.isEmpty())
                        emit capture_failed(message);
                    return;
                }
                if (!message.isEmpty())
                    emit capture_notice(message);
                emit captured(picture, request);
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
        if (_selector && !_selector->isVisible())
            _selector.reset();
        platform::release_grab_buffers();
        platform::return_free_heap();
    } catch (const std::exception& e) {
        log::get("glimbrel")->error("releasing capture memory failed\n{}", log::describe(e));
    }
}

} // namespace glimbrel::capture
