/*
 * Covers the desktop with a dimmed picture of itself, lets the user drag, click or adjust a
 * rectangle on it, and emits that part of the picture. Three coordinate spaces meet here: logical
 * widget pixels for the pointer and the drag, device pixels from the desktop's corner for
 * selections and windows, and screenshot pixels for the result. Painting and partial repaints both
 * go by selection(). set_image() clears the windows, the release mode and the hint, so their
 * setters belong after it. The mouse and keyboard are grabbed shortly after showing and let go
 * before a result or a cancel is emitted.
 */
#include "capture/region_selector.h"

#include "capture/window_snap.h"
#include "platform/native_window.h"
#include "widgets/frame_threads.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <optional>

namespace glimbrel::capture {
namespace {

constexpr int INPUT_DELAY_MS = 30;
constexpr int DIM_ALPHA = 100;

// A press that moved this little is a click, not a drag.
bool is_click(const QRect& drag) {
    // The rectangle includes both of its corners, so a width of 5 is a movement of 4 logical
    // pixels. One thin side is enough: a drag 300 wide and 5 high is still a click.
    return drag.width() <= 5 || drag.height() <= 5;
}

QFont label_font() {
    return QFont(QStringLiteral("Segoe UI"), 9);
}

QSize label_size(const QString& text) {
    const QFontMetrics metrics(label_font());
    return {metrics.horizontalAdvance(text) + 12, metrics.height() + 6};
}

// White on translucent black reads on any picture.
void paint_label(QPainter& painter, const QRect& box, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 3, 3);
    painter.fillPath(path, QColor(0, 0, 0, 160));
    painter.setFont(label_font());
    painter.setPen(Qt::white);
    // The y passed here is the text's baseline, not its top. The 6 pixels on the left are half of
    // the 12 that label_size() adds to the width.
    painter.drawText(QPoint(box.x() + 6, box.y() + box.height() - 5), text);
    painter.restore();
}

// The window takes the scale factor of one screen. The toolkit moves a window to the
// screen under its centre, so that screen's factor is the one that stays.
QScreen* anchor_screen(const QRect& bounds) {
    // With monitors of different sizes the centre of their union can lie on none of them; the
    // top-left corner is tried next, then the first screen. The result is null when there are no
    // screens.
    const auto screens = QGuiApplication::screens();
    for (const QPoint p : {bounds.center(), bounds.topLeft()})
        for (QScreen* s : screens)
            if (native_geometry(*s).contains(p))
                return s;
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

RegionSelector::RegionSelector(const QImage& image, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                          Qt::NoDropShadowWindowHint) {
    // Holds because paintEvent() fills its whole region itself, black where there is no picture; a
    // part left unpainted there would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setCursor(Qt::CrossCursor);
    // The magnifier follows the pointer before any button is down.
    setMouseTracking(true);
    set_image(image);
}

void RegionSelector::set_image(const QImage& image) {
    full_res_ = image;
    origin_.reset();
    current_.reset();
    selecting_ = false;
    last_selected_rect_.reset();
    windows_.clear();
    click_takes_window_ = false;
    hovered_.reset();
    pointer_.reset();
    take_on_release_ = true;
    adjusted_.reset();
    grip_.reset();
    space_held_ = false;
    hint_monitor_.reset();
    // Has to come after full_res_ is set, from which it takes sx_ and sy_, and before the size
    // below, which reads the desktop_ it refreshes.
    lay_out();

    // The picture in screen pixels is made once; painting copies it and dims what lies
    // outside the selection. A dimmed copy would be 33 MB of fresh memory at 4K, slower to
    // touch than the dimming itself.
    const QSize size = desktop_.bounds.isEmpty() ? full_res_.size() : desktop_.bounds.size();
    display_ = full_res_.size() == size
                   ? full_res_
                   : full_res_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (display_.format() != QImage::Format_RGB32 && display_.format() != QImage::Format_ARGB32)
        display_ = display_.convertToFormat(QImage::Format_RGB32);
    update();
}

void RegionSelector::set_windows(const std::vector<QRect>& windows, bool click_takes_window) {
    windows_.clear();
    for (const QRect& window : windows)
        if (!window.isEmpty())
            windows_.push_back(window);
    // hovered_ came from the old list, so it is cleared here and stays empty until the next
    // hover().
    click_takes_window_ = click_takes_window;
    hovered_.reset();
}

void RegionSelector::set_take_on_release(bool take) {
    take_on_release_ = take;
}

void RegionSelector::show_hint(bool shown) {
    // The old place is marked for repainting while hint_monitor_ still holds it; once that is
    // reset, hint_rect() has nothing to return.
    if (const auto before = hint_rect())
        update(*before);
    hint_monitor_.reset();
    if (!shown)
        return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Stored in device pixels from the desktop's corner, as widget_rect() expects: on a desktop
    // that begins at x = -1920, a monitor at 0 is kept at 1920.
    if (screen)
        hint_monitor_ = native_geometry(*screen).translated(-desktop_.bounds.topLeft());
    if (const auto after = hint_rect())
        update(*after);
}

std::optional<QRect> RegionSelector::hint_rect() const {
    if (!hint_monitor_)
        return std::nullopt;
    const QRect monitor = widget_rect(*hint_monitor_);
    const QSize size = label_size(QString::fromUtf8(HINT));
    constexpr int margin = 12;
    return QRect(QPoint(monitor.center().x() - size.width() / 2, monitor.top() + margin), size);
}

void RegionSelector::closeEvent(QCloseEvent* event) {
    // Covers a close that did not come through finish() or a key. After those the grabs are
    // already gone and this call does nothing.
    release_input();
    QWidget::closeEvent(event);
    // The screenshot goes; the window and its buffers stay for the next capture.
    full_res_ = display_ = QImage();
}

// Logical geometry from the native desktop: the window carries one scale factor (that of
// the screen it is placed on), so the desktop's device size divided by that factor is the
// logical size that covers every monitor exactly, gaps of Qt's logical space or not.
void RegionSelector::lay_out() {
    desktop_ = desktop_layout();
    QScreen* screen = anchor_screen(desktop_.bounds);
    double f = 1.0;
    QPoint logical_origin = desktop_.bounds.topLeft();
    if (screen) {
        setScreen(screen);
        f = screen->devicePixelRatio();
        // The screen's origin is the same in native and logical pixels, so only the distance from
        // it is divided. With a screen at x = 1920, a factor of 1.5 and a desktop that begins at
        // 0, the logical left edge is 1920 - 1920 / 1.5 = 640.
        const QPoint so = screen->geometry().topLeft();
        logical_origin = so + ((desktop_.bounds.topLeft() - so).toPointF() / f).toPoint();
    }
    const QSize logical_size(qMax(1, qRound(desktop_.bounds.width() / f)),
                             qMax(1, qRound(desktop_.bounds.height() / f)));
    inner_ = QRect(logical_origin, logical_size);
    sx_ = double(full_res_.width()) / qMax(1, inner_.width());
    sy_ = double(full_res_.height()) / qMax(1, inner_.height());
    const QRect outer =
        inner_.adjusted(-EDGE_OVERHANG, -EDGE_OVERHANG, EDGE_OVERHANG, EDGE_OVERHANG);
    setGeometry(outer);
    // Where the toolkit will put the window's corner; replaced by the real one once shown.
    const QPoint so = screen ? screen->geometry().topLeft() : QPoint();
    // The reverse of the conversion above. native_offset_ is where the desktop's corner lies
    // inside the window, in device pixels: a window corner at -2 and a desktop at 0 give 2. Adding
    // it leads from the picture to the window, subtracting it leads back.
    const QPoint native_corner = so + ((outer.topLeft() - so).toPointF() * f).toPoint();
    native_offset_ = desktop_.bounds.topLeft() - native_corner;
}

void RegionSelector::present() {
    // A Wayland client cannot choose where its window goes, so the geometry set by lay_out() would
    // not hold. Full screen gives the window a known corner, which read_native_offset() falls back
    // on.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        showFullScreen();
    else
        show();
}

void RegionSelector::read_native_offset() {
    // Prefers the corner the platform reports. Without one, a full-screen window is taken to start
    // at its screen's corner; otherwise the offset stays as it was, at first the estimate from
    // lay_out().
    if (auto origin = platform::native_window_origin(winId()))
        native_offset_ = desktop_.bounds.topLeft() - QPoint(origin->x, origin->y);
    else if (isFullScreen() && screen())
        native_offset_ = desktop_.bounds.topLeft() - native_geometry(*screen()).topLeft();
}

std::optional<QRect> RegionSelector::drag_rect() const {
    if (!origin_ || !current_)
        return std::nullopt;
    // Both corners are part of the rectangle, whichever way the drag went.
    return QRect(QPoint(qMin(origin_->x(), current_->x()), qMin(origin_->y(), current_->y())),
                 QPoint(qMax(origin_->x(), current_->x()), qMax(origin_->y(), current_->y())));
}

// The toolkit hands pointer positions over as whole logical pixels, rounded from the
// device pixel under the pointer: column c stands for the device pixels from
// (c - 1/2) x scale up to (c + 1/2) x scale, counted from the window's real corner. The
// clamped first and last columns reach the desktop's edges.
int RegionSelector::device_edge(int column, int last_column, int offset, int extent) const {
    if (column <= EDGE_OVERHANG)
        return 0;
    if (column > last_column)
        return extent;
    const double scale = devicePixelRatioF();
    // Away from the edges, at a scale of 1.5 and an offset of 2, column 10 begins at ceil(14.25) -
    // 2 = 13 and column 11 at ceil(15.75) - 2 = 14. The 1e-9 keeps a product that floating point
    // left just above a whole number from being rounded up to the next pixel.
    return qBound(0, int(std::ceil((column - 0.5) * scale - 1e-9)) - offset, extent);
}

QRect RegionSelector::device_rect(const QRect& r) const {
    const int w = desktop_.bounds.width(), h = desktop_.bounds.height();
    // The far edges are the start of the column or row after the last one, so neighbouring columns
    // neither overlap nor leave a gap. width() - 2 is the largest column clamped() returns; one
    // past it yields the desktop's full width.
    const int left = device_edge(r.left(), width() - 2, native_offset_.x(), w);
    const int right = device_edge(r.right() + 1, width() - 2, native_offset_.x(), w);
    const int top = device_edge(r.top(), height() - 2, native_offset_.y(), h);
    const int bottom = device_edge(r.bottom() + 1, height() - 2, native_offset_.y(), h);
    return QRect(left, top, right - left, bottom - top);
}

QRect RegionSelector::to_full_res(const QRect& r) const {
    return full_res_rect(device_rect(r));
}

QRect RegionSelector::full_res_rect(const QRect& d) const {
    if (full_res_.size() == desktop_.bounds.size())
        return d;
    // The screenshot is not of the whole desktop (the primary screen alone): stretch.
    const double kx = double(full_res_.width()) / qMax(1, desktop_.bounds.width());
    const double ky = double(full_res_.height()) / qMax(1, desktop_.bounds.height());
    // Both edges are scaled and the size is their difference, so rectangles that touch still touch
    // afterwards. At a factor of 0.5, left 3 and width 3 become left 1 and right 3, a width of 2.
    // A single pixel can shrink to a width of 0.
    const int left = int(d.left() * kx), top = int(d.top() * ky);
    return QRect(left, top, int((d.left() + d.width()) * kx) - left,
                 int((d.top() + d.height()) * ky) - top);
}

QString RegionSelector::size_text(const QRect& selection) const {
    const QRect picture = full_res_rect(selection);
    return QStringLiteral("%1 × %2").arg(picture.width()).arg(picture.height());
}

QString RegionSelector::label_text(const QRect& drag) const {
    return size_text(device_rect(drag));
}

QRect RegionSelector::label_box_at(const QRect& widget, const QString& text) const {
    const QSize size = label_size(text);
    // Sits above the selection, or just inside its top when there is no room: with a top of 10 and
    // a label 20 high, y would be -14, so it becomes 14.
    int y = widget.top() - size.height() - 4;
    if (y < 1)
        y = widget.top() + 4;
    return QRect(QPoint(widget.left() + 4, y), size);
}

QRect RegionSelector::label_box(const QRect& drag) const {
    return label_box_at(drag, label_text(drag));
}

std::optional<QRect> RegionSelector::selection() const {
    // The order decides. An adjusted rectangle wins over the drag it came from, then comes a real
    // drag, snapped unless Alt is down. Until the drag outgrows a click, the hovered window stays
    // selected where clicks take windows; a tiny drag shows as itself only when there is no such
    // window.
    if (adjusted_)
        return adjusted_;
    const auto drag = drag_rect();
    if (drag && !is_click(*drag)) {
        const QRect device = device_rect(*drag);
        return snapping_ ? snapped(device, windows_) : device;
    }
    if (click_takes_window_ && hovered_)
        return hovered_;
    if (drag)
        return device_rect(*drag);
    return std::nullopt;
}

QRect RegionSelector::widget_rect(const QRect& selection) const {
    const double f = devicePixelRatioF();
    const QRectF device(selection.translated(native_offset_));
    // Rounds outwards to whole logical pixels, so a repaint also covers those the selection only
    // partly fills. At 1.5 with no offset, device pixels 10 up to 20 are 6.67 to 13.33 and give 6
    // up to 14.
    return QRectF(device.topLeft() / f, device.size() / f).toAlignedRect();
}

void RegionSelector::hover(const QPointF& position) {
    const double f = devicePixelRatioF();
    const QPoint device(int(std::floor(position.x() * f)), int(std::floor(position.y() * f)));
    const QRect desktop(QPoint(), desktop_.bounds.size());
    pointer_ = position.toPoint();
    // The window reaches past the desktop, and a grabbed mouse reports positions outside the
    // window as well. The bounds keep this pixel on the desktop, since the loupe reads the
    // picture's colour there.
    pointer_pixel_ = QPoint(qBound(0, device.x() - native_offset_.x(), desktop.width() - 1),
                            qBound(0, device.y() - native_offset_.y(), desktop.height() - 1));
    // Left alone during a drag, so the window that was under the press remains the one a click
    // takes.
    if (click_takes_window_ && !selecting_)
        hovered_ = window_at(pointer_pixel_, windows_);
}

std::optional<QRect> RegionSelector::loupe_rect() const {
    if (!pointer_)
        return std::nullopt;
    const QFontMetrics metrics(label_font());
    const int side = LOUPE_ZOOM * LOUPE_PIXELS;
    const int text = metrics.horizontalAdvance(QStringLiteral("#000000  (C copies)")) + 12;
    const QSize size(qMax(side, text), side + 2 * metrics.height() + 8);
    // Beside the pointer, away from the corner it drags; turned back at the screen's edges.
    constexpr int gap = 24;
    QPoint at = *pointer_ + QPoint(gap, gap);
    // In a window 2000 wide, a loupe 150 wide and a pointer at 1900 would end at 2074, so it flips
    // to the pointer's other side and starts at 1726.
    if (at.x() + size.width() > width() - 1)
        at.setX(pointer_->x() - gap - size.width());
    if (at.y() + size.height() > height() - 1)
        at.setY(pointer_->y() - gap - size.height());
    return QRect(at, size);
}

QString RegionSelector::colour_under_pointer() const {
    // Only the corner is used, which still names a pixel when the one-pixel rectangle shrinks to
    // nothing on a screenshot smaller than the desktop.
    const QPoint pixel = full_res_rect(QRect(pointer_pixel_, QSize(1, 1))).topLeft();
    return QColor(full_res_.pixel(pixel)).name();
}

void RegionSelector::paint_loupe(QPainter& painter) const {
    const auto box = loupe_rect();
    if (!box)
        return;
    const int side = LOUPE_ZOOM * LOUPE_PIXELS;
    const QRect view(box->topLeft() + QPoint((box->width() - side) / 2, 0), QSize(side, side));
    painter.save();
    // Without smoothing each enlarged pixel stays a sharp square instead of blending into its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(*box, QColor(20, 20, 20));
    const int half = LOUPE_PIXELS / 2;
    painter.drawImage(
        QRectF(view), display_,
        QRectF(pointer_pixel_.x() - half, pointer_pixel_.y() - half, LOUPE_PIXELS, LOUPE_PIXELS));
    // The crosshair: the row and column through the pixel under the pointer, that pixel framed.
    const QRect centre(view.topLeft() + QPoint(half, half) * LOUPE_ZOOM,
                       QSize(LOUPE_ZOOM, LOUPE_ZOOM));
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawLine(view.left(), centre.center().y(), centre.left() - 1, centre.center().y());
    painter.drawLine(centre.right() + 1, centre.center().y(), view.right(), centre.center().y());
    painter.drawLine(centre.center().x(), view.top(), centre.center().x(), centre.top() - 1);
    painter.drawLine(centre.center().x(), centre.bottom() + 1, centre.center().x(), view.bottom());
    painter.setPen(Qt::white);
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's own size.
    // Moving only the top-left corner therefore puts the frame just around the enlarged pixel and
    // leaves its colour uncovered.
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(QColor(0, 120, 212));
    // Made one pixel smaller for the same reason, so that the border stays inside the box.
    painter.drawRect(box->adjusted(0, 0, -1, -1));
    painter.setFont(label_font());
    painter.setPen(Qt::white);
    const QFontMetrics metrics(label_font());
    const QPoint text(box->left() + 6, view.bottom() + 4 + metrics.ascent());
    painter.drawText(text,
                     QStringLiteral("%1, %2").arg(pointer_pixel_.x()).arg(pointer_pixel_.y()));
    painter.drawText(text + QPoint(0, metrics.height()),
                     colour_under_pointer() + QStringLiteral("  (C copies)"));
    painter.restore();
}

QPoint RegionSelector::clamped(const QPointF& position) const {
    const int x = int(std::floor(position.x()));
    const int y = int(std::floor(position.y()));
    // These limits and the last column and row in device_rect() belong together: a drag to the
    // window's border ends at width() - 2, which device_edge() extends to the desktop's edge.
    // Changing one without the other would lose the outermost pixels.
    return {qBound(1, x, width() - 2), qBound(1, y, height() - 2)};
}

// What changes on screen when a drag goes from `before` to `after`: the part that turns
// bright or dim, and both outlines and labels. The part that stays bright is not repainted,
// so a large selection on a large desktop still repaints only a little.
QRegion RegionSelector::changed_region(const std::optional<QRect>& before,
                                       const std::optional<QRect>& after) const {
    const auto inside = [this](const std::optional<QRect>& r) {
        return r ? QRegion(widget_rect(*r)) : QRegion();
    };
    // The exclusive or leaves what is inside exactly one of the two: a selection that grows from
    // 100 to 110 pixels in width repaints a strip 10 wide. A missing selection counts as empty.
    QRegion changed = inside(before).xored(inside(after));
    // The outline's band, wide enough for the grips' dots.
    constexpr int band = GRIP_RADIUS + 3;
    for (const auto& selection : {before, after})
        if (selection) {
            const QRect widget = widget_rect(*selection);
            // A ring: the outline grown by the band, less the outline shrunk by it. When the
            // selection is too small to shrink that far, the inner part is empty and the whole
            // rectangle is repainted.
            changed +=
                QRegion(widget.adjusted(-band, -band, band, band))
                    .subtracted(QRegion(widget.adjusted(band, band, -band, -band)))
                    .united(label_box_at(widget, size_text(*selection)).adjusted(-2, -2, 2, 2));
        }
    return changed;
}

void RegionSelector::paintEvent(QPaintEvent* event) {
    // The first paint, the whole desktop, is one-off work the user waits for: the whole pool.
    std::optional<widgets::FrameThreads> frame;
    if (selecting_)
        frame.emplace();
    QPainter painter(this);
    const double f = devicePixelRatioF();
    const auto shown = selection();
    // With nothing selected this is an empty rectangle, so the loop below dims the whole picture.
    const QRect bright = shown ? shown->translated(native_offset_) : QRect();

    // Pixels are copied in device space, one screenshot pixel to one screen pixel.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1.0 / f, 1.0 / f));
    const QRect picture(native_offset_, display_.size());
    for (const QRect& area : event->region()) {
        // Rounded outwards, since a logical pixel can begin in the middle of a device pixel: at
        // 1.5, column 3 runs from 4.5 to 6 and is widened to start at 4. Rounding inwards could
        // leave stale seams between repaints.
        const QRect device_area(
            QPoint(int(std::floor(area.left() * f)), int(std::floor(area.top() * f))),
            QPoint(int(std::ceil((area.right() + 1) * f)),
                   int(std::ceil((area.bottom() + 1) * f))));
        // What lies beyond the picture, such as the window's overhang, is painted black because
        // nothing else clears it.
        for (const QRect& band : QRegion(device_area).subtracted(picture))
            painter.fillRect(band, Qt::black);
        const QRect visible = device_area.intersected(picture);
        if (visible.isEmpty())
            continue;
        painter.drawImage(visible.topLeft(), display_, visible.translated(-native_offset_));
        for (const QRect& dim : QRegion(visible).subtracted(bright))
            painter.fillRect(dim, QColor(0, 0, 0, DIM_ALPHA));
    }
    if (shown) {
        // The painter works in device pixels here, so the factor brings the line back to 2 logical
        // pixels, which is 3 device pixels at 1.5.
        painter.setPen(QPen(QColor(0, 120, 255), 2 * f));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bright);
    }
    painter.restore();

    // After the restore the painter is back in logical pixels, hence widget_rect() for the label
    // and the grips.
    if (shown) {
        const QString text = size_text(*shown);
        paint_label(painter, label_box_at(widget_rect(*shown), text), text);
    }
    if (const auto hint = hint_rect(); hint && event->region().intersects(*hint))
        paint_label(painter, *hint, QString::fromUtf8(HINT));
    paint_loupe(painter);
    if (adjusted_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 120, 212), 2.0));
        painter.setBrush(Qt::white);
        for (const QPoint& centre : grip_centres(widget_rect(*adjusted_)))
            painter.drawEllipse(centre, GRIP_RADIUS, GRIP_RADIUS);
    }
}

void RegionSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    read_native_offset();
    // The timer is tied to this object, so it does not fire once the overlay is destroyed. The
    // visibility check covers an overlay closed during the delay, which would otherwise grab the
    // mouse and keyboard while hidden.
    QTimer::singleShot(INPUT_DELAY_MS, this, [this] {
        if (isVisible())
            take_input();
    });
}

void RegionSelector::take_input() {
    platform::force_foreground(winId());
    activateWindow();
    raise();
    grabMouse(Qt::CrossCursor);
    // Escape must reach the overlay even where the window manager keeps the focus elsewhere.
    grabKeyboard();
    mouse_grabbed_ = true;
    if (!selecting_) {
        // Uses the pointer's present position, so the loupe and the hovered window appear before
        // the first mouse movement.
        hover(mapFromGlobal(QCursor::pos()));
        update();
    }
    // The window may have been moved since showEvent() read the offset. A different offset shifts
    // the whole picture inside the window, so all of it is repainted.
    const QPoint before = native_offset_;
    read_native_offset();
    if (native_offset_ != before)
        update();
}

void RegionSelector::release_input() {
    // One flag stands for both grabs. It makes a second call harmless, as when finish() releases
    // them and closeEvent() follows.
    if (!mouse_grabbed_)
        return;
    releaseKeyboard();
    releaseMouse();
    mouse_grabbed_ = false;
}

void RegionSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (adjusted_) {
        const QPoint at = event->position().toPoint();
        if (const auto grip = grip_at(widget_rect(*adjusted_), at)) {
            grip_ = grip;
            grip_press_ = at;
            // Later moves are measured from this rectangle and the press point, not from the
            // previous move, so rounding does not add up along the drag.
            grip_start_ = *adjusted_;
            return;
        }
        // A press outside starts a new selection.
        const auto before = selection();
        adjusted_.reset();
        update(changed_region(before, std::nullopt));
    }
    // Taken before hover(), which can change the hovered window and with it the selection whose
    // old place must be repainted.
    const auto before = selection();
    hover(event->position());
    origin_ = current_ = clamped(event->position());
    selecting_ = true;
    // Read again on each move of the drag and at the release, so Alt can turn snapping off or on
    // halfway through.
    snapping_ = !(event->modifiers() & Qt::AltModifier);
    update(changed_region(before, selection()));
}

void RegionSelector::adjust(const QRect& start, const Grip& grip, const QPoint& delta) {
    // Shared by grip drags, which pass the rectangle as it was at the press with the total
    // movement, and by the arrow keys, which pass the current rectangle with a single step.
    const auto before = selection();
    adjusted_ = gripped(start, grip, delta, QRect(QPoint(), desktop_.bounds.size()));
    update(changed_region(before, selection()));
}

void RegionSelector::mouseMoveEvent(QMouseEvent* event) {
    const auto before = selection();
    // The loupe follows the pointer even when the selection stays the same, so its old and new
    // places are repainted on their own.
    const auto loupe_before = loupe_rect();
    hover(event->position());
    for (const auto& loupe : {loupe_before, loupe_rect()})
        if (loupe)
            update(loupe->adjusted(-1, -1, 1, 1));
    if (grip_) {
        // Converts the logical movement to the device pixels of the selection: 10 logical pixels
        // at 1.5 are 15.
        const QPointF moved = (event->position() - QPointF(grip_press_)) * devicePixelRatioF();
        adjust(grip_start_, *grip_, moved.toPoint());
        return;
    }
    if (selecting_) {
        const QPoint at = clamped(event->position());
        // Space held: the whole selection follows the pointer.
        if (space_held_)
            origin_ = clamped(QPointF(*origin_ + (at - *current_)));
        // Set after the origin, which needs the previous position to know how far the pointer
        // went: origin 100 and pointer 150 moving to 160 give 110 and 160. The origin is clamped,
        // so pushing on against the desktop's edge makes the selection smaller.
        current_ = at;
        snapping_ = !(event->modifiers() & Qt::AltModifier);
    }
    if (const auto after = selection(); after != before)
        update(changed_region(before, after));
}

void RegionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (grip_) {
        grip_.reset();
        return;
    }
    if (!selecting_)
        return;
    selecting_ = false;
    snapping_ = !(event->modifiers() & Qt::AltModifier);
    // selecting_ is set together with both drag corners, so drag_rect() has a value here.
    const bool click = is_click(*drag_rect());
    if (!click && !take_on_release_) {
        // selection() still answers from the drag, snapping included. From here on adjusted_ holds
        // the result, and the overlay stays open for grips and keys.
        adjusted_ = selection();
        update(changed_region(std::nullopt, adjusted_));
        return;
    }
    // A drag yields its rectangle, a click on a hovered window yields that window where clicks
    // take windows, and another click passes no selection, which finish() turns into the whole
    // picture. Clicks end the overlay even when take_on_release_ is off.
    finish(!click || (click_takes_window_ && hovered_) ? selection() : std::nullopt);
}

void RegionSelector::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not a second press: the first one of the pair already took hold.
    if (event->button() == Qt::LeftButton && adjusted_ &&
        widget_rect(*adjusted_).contains(event->position().toPoint()))
        finish(adjusted_);
}

void RegionSelector::finish(const std::optional<QRect>& selection, bool pin) {
    QImage picture;
    if (selection) {
        const QRect rect = full_res_rect(*selection);
        last_selected_rect_ = rect;
        picture = full_res_.copy(rect);
    } else {
        last_selected_rect_.reset();
        picture = full_res_;
    }
    // The grabs go before the signal, so a window opened by its receiver can get the mouse and
    // keyboard. close() comes last and clears full_res_; the local picture keeps its own hold on
    // the pixels.
    release_input();
    if (pin && last_selected_rect_)
        emit region_pinned(picture, *last_selected_rect_);
    else
        emit region_selected(picture, last_selected_rect_);
    close();
}

void RegionSelector::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        release_input();
        emit cancelled();
        close();
        return;
    }
    // Works with no modifier but the keypad's, so Ctrl+C does nothing here, and needs a known
    // pointer position. Copying the colour ends the capture as a cancel, without a picture.
    if (key == Qt::Key_C && !(event->modifiers() & ~Qt::KeypadModifier) && pointer_) {
        QGuiApplication::clipboard()->setText(colour_under_pointer());
        release_input();
        emit cancelled();
        close();
        return;
    }
    if (key == Qt::Key_Space && !event->isAutoRepeat()) {
        space_held_ = true;
        return;
    }
    // The keys below act on a finished rectangle that is being adjusted; before there is one, they
    // are ignored.
    if (!adjusted_)
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        finish(adjusted_);
        return;
    }
    if (key == Qt::Key_P && !(event->modifiers() & ~Qt::KeypadModifier)) {
        finish(adjusted_, true);
        return;
    }
    struct Arrow {
        int key;
        QPoint direction;
    };
    constexpr Arrow ARROWS[] = {{Qt::Key_Left, {-1, 0}},
                                {Qt::Key_Right, {1, 0}},
                                {Qt::Key_Up, {0, -1}},
                                {Qt::Key_Down, {0, 1}}};
    // Counted in device pixels, since the selection is: Shift+Right moves it by 10 of them
    // whatever the scale factor.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    // Alt moves the right and bottom edges, which resizes; otherwise the whole selection moves.
    const Grip grip = event->modifiers() & Qt::AltModifier ? Grip{false, false, true, true}
                                                           : Grip{true, true, true, true};
    for (const Arrow& arrow : ARROWS)
        if (arrow.key == key)
            adjust(*adjusted_, grip, arrow.direction * step);
}

void RegionSelector::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases as well as presses; without this test, holding Space
    // would look like letting it go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        space_held_ = false;
}

} // namespace glimbrel::capture
