#include "capture/region_selector.h"

#include "platform/native_window.h"
#include "widgets/frame_threads.h"

#include <QCloseEvent>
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

QFont label_font() {
    return QFont(QStringLiteral("Segoe UI"), 9);
}

// The window takes the scale factor of one screen. The toolkit moves a window to the
// screen under its centre, so that screen's factor is the one that stays.
QScreen* anchor_screen(const QRect& bounds) {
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setCursor(Qt::CrossCursor);
    set_image(image);
}

void RegionSelector::set_image(const QImage& image) {
    full_res_ = image;
    origin_.reset();
    current_.reset();
    selecting_ = false;
    last_selected_rect_.reset();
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

void RegionSelector::closeEvent(QCloseEvent* event) {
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
    const QPoint native_corner = so + ((outer.topLeft() - so).toPointF() * f).toPoint();
    native_offset_ = desktop_.bounds.topLeft() - native_corner;
}

void RegionSelector::present() {
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        showFullScreen();
    else
        show();
}

void RegionSelector::read_native_offset() {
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
    return qBound(0, int(std::ceil((column - 0.5) * scale - 1e-9)) - offset, extent);
}

QRect RegionSelector::device_rect(const QRect& r) const {
    const int w = desktop_.bounds.width(), h = desktop_.bounds.height();
    const int left = device_edge(r.left(), width() - 2, native_offset_.x(), w);
    const int right = device_edge(r.right() + 1, width() - 2, native_offset_.x(), w);
    const int top = device_edge(r.top(), height() - 2, native_offset_.y(), h);
    const int bottom = device_edge(r.bottom() + 1, height() - 2, native_offset_.y(), h);
    return QRect(left, top, right - left, bottom - top);
}

QRect RegionSelector::to_full_res(const QRect& r) const {
    const QRect d = device_rect(r);
    if (full_res_.size() == desktop_.bounds.size())
        return d;
    // The screenshot is not of the whole desktop (the primary screen alone): stretch.
    const double kx = double(full_res_.width()) / qMax(1, desktop_.bounds.width());
    const double ky = double(full_res_.height()) / qMax(1, desktop_.bounds.height());
    const int left = int(d.left() * kx), top = int(d.top() * ky);
    return QRect(left, top, int((d.left() + d.width()) * kx) - left,
                 int((d.top() + d.height()) * ky) - top);
}

QString RegionSelector::label_text(const QRect& drag) const {
    const QRect device = to_full_res(drag);
    return QStringLiteral("%1 × %2").arg(device.width()).arg(device.height());
}

QRect RegionSelector::label_box(const QRect& drag) const {
    const QFontMetrics metrics(label_font());
    const int w = metrics.horizontalAdvance(label_text(drag)) + 12;
    const int h = metrics.height() + 6;
    int y = drag.top() - h - 4;
    if (y < 1)
        y = drag.top() + 4;
    return QRect(drag.left() + 4, y, w, h);
}

QPoint RegionSelector::clamped(const QPointF& position) const {
    const int x = int(std::floor(position.x()));
    const int y = int(std::floor(position.y()));
    return {qBound(1, x, width() - 2), qBound(1, y, height() - 2)};
}

// What changes on screen when a drag goes from `before` to `after`: the part that turns
// bright or dim, and both outlines and labels. The part that stays bright is not repainted,
// so a large selection on a large desktop still repaints only a little.
QRegion RegionSelector::changed_region(const std::optional<QRect>& before,
                                       const std::optional<QRect>& after) const {
    const auto inside = [](const std::optional<QRect>& r) { return r ? QRegion(*r) : QRegion(); };
    QRegion changed = inside(before).xored(inside(after));
    for (const auto& drag : {before, after})
        if (drag)
            changed += QRegion(drag->adjusted(-3, -3, 3, 3))
                           .subtracted(QRegion(drag->adjusted(3, 3, -3, -3)))
                           .united(label_box(*drag).adjusted(-2, -2, 2, 2));
    return changed;
}

void RegionSelector::paintEvent(QPaintEvent* event) {
    // The first paint, the whole desktop, is one-off work the user waits for: the whole pool.
    std::optional<widgets::FrameThreads> frame;
    if (selecting_)
        frame.emplace();
    QPainter painter(this);
    const double f = devicePixelRatioF();
    const auto drag = drag_rect();
    const QRect bright = drag ? device_rect(*drag).translated(native_offset_) : QRect();

    // Pixels are copied in device space, one screenshot pixel to one screen pixel.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1.0 / f, 1.0 / f));
    const QRect picture(native_offset_, display_.size());
    for (const QRect& area : event->region()) {
        const QRect device_area(
            QPoint(int(std::floor(area.left() * f)), int(std::floor(area.top() * f))),
            QPoint(int(std::ceil((area.right() + 1) * f)),
                   int(std::ceil((area.bottom() + 1) * f))));
        for (const QRect& band : QRegion(device_area).subtracted(picture))
            painter.fillRect(band, Qt::black);
        const QRect visible = device_area.intersected(picture);
        if (visible.isEmpty())
            continue;
        painter.drawImage(visible.topLeft(), display_, visible.translated(-native_offset_));
        for (const QRect& dim : QRegion(visible).subtracted(bright))
            painter.fillRect(dim, QColor(0, 0, 0, DIM_ALPHA));
    }
    if (drag) {
        painter.setPen(QPen(QColor(0, 120, 255), 2 * f));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bright);
    }
    painter.restore();

    if (drag) {
        const QRect box = label_box(*drag);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 3, 3);
        painter.fillPath(path, QColor(0, 0, 0, 160));
        painter.setFont(label_font());
        painter.setPen(Qt::white);
        painter.drawText(QPoint(box.x() + 6, box.y() + box.height() - 5), label_text(*drag));
    }
}

void RegionSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    read_native_offset();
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
    const QPoint before = native_offset_;
    read_native_offset();
    if (native_offset_ != before)
        update();
}

void RegionSelector::release_input() {
    if (!mouse_grabbed_)
        return;
    releaseKeyboard();
    releaseMouse();
    mouse_grabbed_ = false;
}

void RegionSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const auto before = drag_rect();
    origin_ = current_ = clamped(event->position());
    selecting_ = true;
    update(changed_region(before, drag_rect()));
}

void RegionSelector::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_)
        return;
    const auto before = drag_rect();
    current_ = clamped(event->position());
    update(changed_region(before, drag_rect()));
}

void RegionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    const QRect drag = *drag_rect();
    QImage picture;
    if (drag.width() > 5 && drag.height() > 5) {
        const QRect rect = to_full_res(drag);
        last_selected_rect_ = rect;
        picture = full_res_.copy(rect);
    } else {
        last_selected_rect_.reset();
        picture = full_res_;
    }
    release_input();
    emit region_selected(picture, last_selected_rect_);
    close();
}

void RegionSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape)
        return;
    release_input();
    emit cancelled();
    close();
}

} // namespace glimbrel::capture
