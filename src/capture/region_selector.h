// The frozen, dimmed full-desktop overlay on which the user drags out a region.
// It paints the screenshot it was given, never the live screen.
#pragma once

#include "capture/desktop_layout.h"
#include "capture/selection_grips.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <optional>
#include <vector>

namespace glimbrel::capture {

class RegionSelector : public QWidget {
    Q_OBJECT

  public:
    // The overlay reaches this many logical pixels beyond the desktop on every side.
    static constexpr int EDGE_OVERHANG = 1;

    explicit RegionSelector(const QImage& image, QWidget* parent = nullptr);
    // Starts over on a new screenshot. A closed selector is kept for the next capture and
    // given the new picture here: its window's buffers are then already in memory.
    void set_image(const QImage& image);
    // The windows on the picture (device pixels from the desktop's corner, topmost first): a drag's
    // edges snap to theirs (not while Alt is held) and, when `click_takes_window`, the window
    // under the pointer is outlined and a click takes it. Given after set_image, which
    // forgets them.
    void set_windows(const std::vector<QRect>& windows, bool click_takes_window);
    // The magnifier's scale and the pixels it shows across.
    static constexpr int LOUPE_ZOOM = 8;
    static constexpr int LOUPE_PIXELS = 15;
    // Whether a drag's release takes its rectangle (the default), or leaves it on the overlay
    // to be moved and resized until Enter or a double-click takes it. Given after set_image.
    void set_take_on_release(bool take);
    // The one line that tells a new user what the overlay takes, at the top of the screen
    // the pointer is on. Given after set_image, which turns it off.
    static constexpr const char* HINT =
        "Drag to select · Click a window · Space to move · Esc to cancel";
    void show_hint(bool shown);
    // Where the hint is, in widget coordinates; none while it is off.
    std::optional<QRect> hint_rect() const;
    // Puts the overlay on screen: placed over the whole desktop, or, where the display lets
    // no program place its windows (Wayland), full screen on the output it belongs to.
    void present();

    const QImage& full_res() const { return full_res_; }
    QRect inner_geometry() const { return inner_; }
    double sx() const { return sx_; }
    double sy() const { return sy_; }
    // After a release: the selection in full_res pixels, or nothing when the release took
    // the whole screen.
    std::optional<QRect> last_selected_rect() const { return last_selected_rect_; }
    // The drag's rectangle (both corners included) in widget coordinates, if any.
    std::optional<QRect> drag_rect() const;
    // The part of full_res a widget rectangle stands for.
    QRect to_full_res(const QRect& widget_rect) const;
    // Where the size label of a drag rectangle goes, in widget coordinates.
    QRect label_box(const QRect& drag) const;
    QString label_text(const QRect& drag) const;
    // What a release would take now: the snapped drag or the outlined window, in the
    // desktop's device pixels counted from its top-left corner.
    std::optional<QRect> selection() const;
    // The magnifier beside the pointer, in widget coordinates; none before the pointer moved.
    std::optional<QRect> loupe_rect() const;

  signals:
    // The chosen picture and its rectangle in full_res pixels; no rectangle when the release
    // took the whole screen.
    void region_selected(const QImage& image, const std::optional<QRect>& rect);
    // P took the adjusted selection to pin it to the screen.
    void region_pinned(const QImage& image, const QRect& rect);
    void cancelled();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void lay_out();
    void take_input();
    void release_input();
    void read_native_offset();
    QPoint clamped(const QPointF& position) const;
    // The part of the window that shows `selection`, and what changes on screen when the
    // selection goes from `before` to `after`.
    QRect widget_rect(const QRect& selection) const;
    QRegion changed_region(const std::optional<QRect>& before,
                           const std::optional<QRect>& after) const;
    QRect label_box_at(const QRect& widget, const QString& text) const;
    QString size_text(const QRect& selection) const;
    QRect full_res_rect(const QRect& device) const;
    // Moves the outline onto the window under `position`.
    void hover(const QPointF& position);
    // The colour of the picture under the pointer, as #rrggbb.
    QString colour_under_pointer() const;
    void paint_loupe(QPainter& painter) const;
    // Hands the picture of `selection` on (the whole one without) and closes; `pin` says
    // the selection was taken as a pin.
    void finish(const std::optional<QRect>& selection, bool pin = false);
    // Moves the adjusted selection's `grip` by `delta` device pixels from `start`.
    void adjust(const QRect& start, const Grip& grip, const QPoint& delta);
    int device_edge(int column, int last_column, int offset, int extent) const;
    // A widget rectangle in device pixels of the desktop.
    QRect device_rect(const QRect& widget_rect) const;

    QImage full_res_;
    DesktopLayout desktop_;
    QRect inner_; // logical
    double sx_ = 1.0;
    double sy_ = 1.0;
    QImage display_; // full_res at the desktop's device size
    // Device pixels from the window's top-left corner to the desktop's.
    QPoint native_offset_;
    std::optional<QPoint> origin_;
    std::optional<QPoint> current_;
    bool selecting_ = false;
    bool snapping_ = true;
    std::vector<QRect> windows_; // desktop device pixels from the desktop's corner
    bool click_takes_window_ = false;
    std::optional<QRect> hovered_;
    bool take_on_release_ = true;
    // The monitor the hint is on, in device pixels from the desktop's corner.
    std::optional<QRect> hint_monitor_;
    // The selection left on the overlay to be adjusted, and the grip a press holds.
    std::optional<QRect> adjusted_;
    std::optional<Grip> grip_;
    QPoint grip_press_;
    QRect grip_start_;
    bool space_held_ = false;
    // The pointer: where it is in the window, and the device pixel under it.
    std::optional<QPoint> pointer_;
    QPoint pointer_pixel_;
    bool mouse_grabbed_ = false;
    std::optional<QRect> last_selected_rect_;
};

} // namespace glimbrel::capture
