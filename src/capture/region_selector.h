// The frozen, dimmed full-desktop overlay on which the user drags out a region.
// It paints the screenshot it was given, never the live screen.
#pragma once

#include "capture/desktop_layout.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <optional>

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

  signals:
    // The chosen picture and its rectangle in full_res pixels; no rectangle when the release
    // took the whole screen.
    void region_selected(const QImage& image, const std::optional<QRect>& rect);
    void cancelled();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void lay_out();
    void take_input();
    void release_input();
    void read_native_offset();
    QPoint clamped(const QPointF& position) const;
    QRegion changed_region(const std::optional<QRect>& before,
                           const std::optional<QRect>& after) const;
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
    bool mouse_grabbed_ = false;
    std::optional<QRect> last_selected_rect_;
};

} // namespace glimbrel::capture
