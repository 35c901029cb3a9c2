// The capture procedure and the capture modes: keep the program's own windows out of the
// picture, let the desktop repaint, grab it, then show the region selector or an editor.
#include "app/glimbrel.h"

#include "capture/capture_screen.h"
#include "capture/region_selector.h"
#include "core/logging.h"
#include "platform/capture_exclusion.h"
#include "platform/native_window.h"

#include <QTimer>

#include <algorithm>

namespace glimbrel::app {
namespace {

constexpr int HIDDEN_WINDOWS_DELAY_MS = 120;

bool include_own_windows() {
    try {
        const auto record = settings::load_settings();
        const auto it = record.find("capture_include_own_windows");
        // A missing key or a value that is not a boolean counts as true, as do unreadable settings
        // below; only a stored `false` keeps the program's windows out.
        return it == record.end() || !it->is_boolean() || it->get<bool>();
    } catch (const std::exception& e) {
        log::get("glimbrel")->debug("capture settings unreadable: {}", log::describe(e));
        return true;
    }
}

bool shown(const QWidget* w) {
    // Qt still reports a minimized window as visible, though there is nothing of it on the screen
    // to keep out.
    return w->isVisible() && !w->isMinimized();
}

} // namespace

bool Glimbrel::_refuse_capture() const {
    if (!_capture_in_progress)
        return false;
    log::get("glimbrel")->info("Capture already in progress — ignoring re-entrant request");
    return true;
}

// Works in two steps: the windows are prepared now, and the grab runs in a timer after the desktop
// has had time to repaint. `on_complete` is called only with a picture that is not null.
void Glimbrel::_perform_capture(std::function<void(const QImage&)> on_complete, int delay_ms) {
    if (_refuse_capture())
        return;
    // Set before the events are processed below, so that a capture request arising there is
    // refused.
    _capture_in_progress = true;
    struct Excluded {
        // A QPointer, because the window may be destroyed during the wait; the restoring loops
        // skip it then.
        QPointer<QWidget> window;
        unsigned previous;
    };
    std::vector<Excluded> excluded;
    QList<QPointer<QWidget>> hidden;
    try {
        const bool exclusion = platform::capture_exclusion_available();
        const bool include_own = include_own_windows();
        const auto windows = QApplication::topLevelWidgets();
        if (exclusion)
            for (QWidget* w : windows) {
                // With include_own true, only region selectors are excluded; with false, every
                // window that is shown.
                if (!shown(w) || (include_own && !qobject_cast<capture::RegionSelector*>(w)))
                    continue;
                try {
                    // An empty result means there is no former setting to put back, so the window
                    // is not listed. One that throws is passed over and the rest still get their
                    // turn.
                    if (auto previous = platform::exclude_from_capture(w->winId()))
                        excluded.push_back({w, *previous});
                } catch (const std::exception&) {
                }
            }
        // The tray menu and an active popup go whatever the own-windows setting says, and they are
        // not reopened afterwards.
        if (_tray_menu && _tray_menu->isVisible())
            _tray_menu->hide();
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible())
            popup->close();
        // Without exclusion the windows leave the screen instead; an overlay still on
        // screen always does, or the new picture would show it.
        for (QWidget* w : windows)
            if (shown(w) && ((!include_own && excluded.empty()) ||
                             (!exclusion && qobject_cast<capture::RegionSelector*>(w)))) {
                w->hide();
                hidden << w;
            }
        // Lets the hiding take effect now. Clicks and keys stay queued until later, so they cannot
        // act on half-prepared windows.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::sendPostedEvents();
    } catch (const std::exception& e) {
        // The capture still goes on, because the timer below is what restores the windows gathered
        // so far and clears the progress flag.
        log::get("glimbrel")->error("capture preparation failed\n{}", log::describe(e));
    }

    // With a delay of 0, hidden windows raise the wait to 120 ms and a delay of 200 stays 200;
    // with nothing hidden, `delay_ms` applies unchanged.
    const int wait = hidden.isEmpty() ? delay_ms : std::max(delay_ms, HIDDEN_WINDOWS_DELAY_MS);
    QTimer::singleShot(wait, this, [this, on_complete = std::move(on_complete), excluded, hidden] {
        QImage image;
        try {
            image = capture::capture_screen();
        } catch (const std::exception& e) {
            log::get("glimbrel")->error("capture_screen failed\n{}", log::describe(e));
        }
        // Restoring does not depend on the picture, so the windows also come back after a failed
        // grab, and before `on_complete` opens anything new.
        for (const auto& [window, previous] : excluded)
            if (window)
                try {
                    platform::restore_capture_setting(window->winId(), previous);
                } catch (const std::exception&) {
                }
        for (const auto& window : hidden)
            if (window) {
                // The attribute is set for this one show, so the returning window does not take
                // the focus; left on, it would keep later shows from activating the window too.
                window->setAttribute(Qt::WA_ShowWithoutActivating);
                window->show();
                window->setAttribute(Qt::WA_ShowWithoutActivating, false);
                platform::show_without_activating(window->winId());
                window->update();
            }
        if (!image.isNull()) {
            // An exception must not get past this point, or the flag below would stay set and
            // every later capture would be refused.
            try {
                on_complete(image);
            } catch (const std::exception& e) {
                log::get("glimbrel")
                    ->error("capture on_complete callback failed\n{}", log::describe(e));
            }
        } else {
            _auto_upload = false;
        }
        // Cleared after `on_complete`, so a capture requested from within it is still refused.
        _capture_in_progress = false;
    });
}

void Glimbrel::_run_capture_mode(bool auto_upload, std::function<void(const QImage&)> on_complete) {
    // Checked here as well as in _perform_capture, so that a refused request leaves the
    // _auto_upload of the capture under way alone.
    if (_refuse_capture())
        return;
    _auto_upload = auto_upload;
    _perform_capture(std::move(on_complete));
}

void Glimbrel::capture_region() {
    _run_capture_mode(false, [this](const QImage& image) {
        _show_region_selector(image);
        _send_usage_event("capture", {{"capture_type", "region"}});
    });
}

void Glimbrel::capture_upload_region() {
    _run_capture_mode(true, [this](const QImage& image) {
        _show_region_selector(image);
        _send_usage_event("capture", {{"capture_type", "region"}});
    });
}

void Glimbrel::capture_fullscreen() {
    _run_capture_mode(false, [this](const QImage& image) {
        _hand_over(image);
        _send_usage_event("capture", {{"capture_type", "fullscreen"}});
    });
}

void Glimbrel::_capture_previous_area() {
    const auto no_area = [this] {
        _show_balloon("Glimbrel", "No previous capture area. Take a region capture first.",
                      QSystemTrayIcon::Information, 3000);
    };
    // Tested before anything starts, so no window is hidden for a capture that has no area.
    if (!_last_region) {
        no_area();
        return;
    }
    _run_capture_mode(false, [this, no_area](const QImage& image) {
        // A smaller desktop keeps what of the rectangle lies on it.
        const QRect area = _last_region->intersected(image.rect());
        // In a picture 1920 wide, an area 300 wide starting at x 1800 keeps 120 columns, while one
        // starting at 2000 is empty and ends in the balloon.
        if (area.isEmpty()) {
            no_area();
            return;
        }
        _hand_over(image.copy(area));
        _send_usage_event("capture", {{"capture_type", "previous_area"}});
    });
}

void Glimbrel::_show_region_selector(const QImage& image) {
    // The closed overlay of the last capture is used again: its window's buffers are
    // already in memory, which saves tens of milliseconds on a large desktop.
    if (_selector) {
        _selector->set_image(image);
    } else {
        // The connections are made only together with a new selector; repeating them on reuse
        // would handle each selection twice.
        _selector = std::make_unique<capture::RegionSelector>(image);
        connect(_selector.get(), &capture::RegionSelector::region_selected, this,
                &Glimbrel::_on_region_selected);
        connect(_selector.get(), &capture::RegionSelector::cancelled, this, &Glimbrel::_on_cancel);
    }
    _selector->show();
}

void Glimbrel::_on_region_selected(const QImage& image) {
    // Without a rectangle the previous _last_region stays in force for _capture_previous_area.
    if (const auto rect = _selector->last_selected_rect())
        _last_region = *rect;
    _hand_over(image);
}

void Glimbrel::_on_cancel() {
    _auto_upload = false;
}

void Glimbrel::_hand_over(const QImage& image) {
    // Listeners get the picture before its editor exists.
    emit capture_completed(image);
    _open_editor(image);
}

} // namespace glimbrel::app
