// One capture request at a time, from the grab to its picture: keeps the program's own
// windows out of the picture, lets the desktop repaint, grabs it, then lets the user select
// a region or hands the picture on at once. Remembers the last region for "Capture previous
// area". Everything runs on the GUI thread.
#pragma once

#include "capture/capture_modes.h"
#include "capture/screen_settle.h"
#include "core/settings.h"
#include "platform/desktop_windows.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace glimbrel::capture {

class RegionSelector;
class ScrollingCapture;

// What one capture was asked for; it travels with the capture up to its picture, so that
// nothing of it outlives a cancelled or refused request.
struct CaptureRequest {
    CaptureMode mode = CaptureMode::region;
    // What becomes of the picture; the overlay's P turns any region into a pin.
    Outcome outcome = Outcome::editor;
    // The settings in force for the request, loaded once when the session accepts it.
    settings::Record settings;
    // Seconds of countdown before the grab.
    int delay_s = 0;
    // Where the picture was on the desktop (device pixels from the desktop's top-left
    // corner); none when it is the whole desktop.
    std::optional<QRect> area;
};

// "capture_type" of the usage event of `mode`.
const char* capture_type(CaptureMode mode);

class CaptureSession : public QObject {
    Q_OBJECT

  public:
    explicit CaptureSession(QObject* parent = nullptr);
    ~CaptureSession() override;

    // Runs `request` unless a capture is in progress (logged; nothing changes then) or it
    // asks for the previous area before there is one (no_previous_area) or for the focused
    // window while none has the focus (capture_failed). Its settings are loaded here.
    void start(CaptureRequest request);
    // The capture procedure: hides or excludes the program's windows as `settings` say,
    // waits until the desktop is drawn again where any window left it, grabs, restores;
    // on_complete gets the picture on the GUI thread.
    void _perform_capture(std::function<void(const QImage&)> on_complete,
                          const settings::Record& settings);
    // A menu that is closed before every grab (one the system may show outside the
    // toolkit's popup tracking, such as the tray's).
    void close_before_grab(QWidget* menu);

    bool in_progress() const { return _capture_in_progress; }
    // How long the overlay and the grab's buffers are kept after a capture ends: a quick
    // next capture finds them in memory, an idle program does not hold them.
    static constexpr int KEEP_AFTER_CAPTURE_MS = 4000;
    // The last region selection, in full-resolution screenshot pixels.
    std::optional<QRect> last_region() const { return _last_region; }

  signals:
    // The picture of an accepted request, with that request and the title of the window it
    // was taken of (empty for none).
    void captured(const QImage& image, const glimbrel::capture::CaptureRequest& request,
                  const QString& window_title);
    // The region selector is on screen for `request`.
    void selector_shown(const glimbrel::capture::CaptureRequest& request);
    // "Capture previous area" found no region selection to repeat, or none that lies on
    // the new picture.
    void no_previous_area();
    // No picture came; `reason` says why, for the user. A grab the user cancelled at the
    // desktop's own prompt ends quietly.
    void capture_failed(const QString& reason);
    // A capture ended early with a picture, for `reason` (a scrolling capture that met
    // content it cannot stitch, or its maximum height).
    void capture_notice(const QString& reason);

  private:
    // Logs and says yes while a capture is in progress.
    bool _refuse_capture() const;
    // Grabs for `request`, its focused-window or previous area found before the grab.
    void _capture_now(CaptureRequest request);
    void _on_picture(const QImage& image, CaptureRequest request, const std::optional<QRect>& area,
                     const QString& focused_title);
    void _show_region_selector(const QImage& image, CaptureRequest request);
    // The overlay's window, made if needed; with `prefault`, its buffer is made too and
    // its pages are faulted in on another thread while the desktop is grabbed.
    RegionSelector& _selector_window(bool prefault);
    // `pinned`: taken with P, whatever the request's mode asked for.
    void _on_region_selected(const QImage& image, const std::optional<QRect>& rect, bool pinned);
    void _on_cancel();
    // Scrolls and stitches `rect` of the picture the selector showed.
    void _scroll(const QRect& rect, CaptureRequest request);
    // The windows of the last grab on its picture, whose (0, 0) is the desktop's corner.
    std::vector<QRect> _windows_on_picture() const;
    // The title of the window `rect` of the last grab's picture was taken of.
    QString _title_of(const QRect& rect) const;
    // Lets go of the overlay, the grab's buffers and the heap they leave free.
    void _release_kept();

    ScreenSettle _settle;
    // The region selector; kept when closed, for a capture soon after.
    std::unique_ptr<RegionSelector> _selector;
    std::future<void> _prefaulted;
    std::unique_ptr<ScrollingCapture> _scrolling;
    QTimer _release_timer;
    // The request whose selector is on screen.
    std::optional<CaptureRequest> _selecting;
    std::optional<QRect> _last_region;
    // The other windows on the last grab, topmost first.
    std::vector<platform::DesktopWindow> _windows;
    QList<QPointer<QWidget>> _menus;
    // The countdown of a delayed request, on screen until its grab.
    std::unique_ptr<QWidget> _countdown;
    bool _capture_in_progress = false;
};

} // namespace glimbrel::capture
