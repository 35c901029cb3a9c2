#include "pin/pin_window.h"

#include "core/logging.h"
#include "editor/canvas.h"
#include "editor/editor_files.h"
#include "editor/guard.h"
#include "editor/image_export.h"
#include "pin/pin_geometry.h"
#include "widgets/see_through_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace glimbrel::pin {
namespace {

constexpr int SHADOW = 12;
constexpr int FLASH_MS = 900;
const QColor BORDER(0x00, 0x78, 0xd4);

spdlog::logger& pin_log() {
    static const auto logger = log::get("glimbrel.pin");
    return *logger;
}

// The screen holding the desktop's device pixel `at`, and that pixel in logical coordinates.
// Qt keeps each screen's origin in device pixels and scales only its size.
std::pair<QScreen*, QPointF> logical_point(const QPoint& at) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        if (QRect(g.topLeft(), g.size() * ratio).contains(at))
            return {screen, g.topLeft() + QPointF(at - g.topLeft()) / ratio};
    }
    return {QGuiApplication::primaryScreen(), QPointF(at)};
}

} // namespace

PinWindow::PinWindow(const QImage& picture, const std::string& capture_id,
                     const QString& window_title)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      _picture(picture.convertToFormat(QImage::Format_RGB32)), _capture_id(capture_id),
      _window_title(window_title) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Pinned screenshot");
    setAccessibleName("Pinned screenshot");
    setAccessibleDescription("Escape closes, Ctrl+C copies, Ctrl+S saves, the wheel zooms");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    const widgets::SeeThroughWindow see_through(this);
    _translucent = see_through.translucent();
    _margin = _translucent ? SHADOW : 1;
    if (_capture_id.empty()) {
        _own.emplace(_picture, window_title);
        _capture_id = _own->id();
    }
    _hold.emplace(_capture_id);
    _flash_timer.setSingleShot(true);
    connect(&_flash_timer, &QTimer::timeout, this, [this] {
        _flash_text.clear();
        update();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

PinWindow::~PinWindow() {
    if (_own)
        _own->close();
}

QSizeF PinWindow::_shown_size() const {
    return QSizeF(_picture.size()) * (_zoom / _ratio);
}

QRect PinWindow::picture_geometry() const {
    return geometry().adjusted(_margin, _margin, -_margin, -_margin);
}

void PinWindow::_place(const QRect& picture) {
    setGeometry(picture.adjusted(-_margin, -_margin, _margin, _margin));
}

void PinWindow::_show() {
    show();
    raise();
    activateWindow();
}

void PinWindow::show_at_device(const QPoint& at) {
    const auto [screen, top_left] = logical_point(at);
    _ratio = screen->devicePixelRatio();
    setScreen(screen);
    _place(QRect(top_left.toPoint(), _shown_size().toSize()));
    _show();
}

void PinWindow::show_centred(const QPoint& centre) {
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    _ratio = screen->devicePixelRatio();
    setScreen(screen);
    QRect picture(QPoint(), _shown_size().toSize());
    picture.moveCenter(centre);
    _place(kept_inside(picture, screen->geometry()));
    _show();
}

void PinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF target(QPointF(_margin, _margin), _shown_size());
    if (_translucent) {
        // A soft shadow: rings fading outwards.
        painter.setPen(Qt::NoPen);
        for (int i = _margin; i > 0; --i) {
            painter.setBrush(QColor(0, 0, 0, 6 + 3 * (_margin - i)));
            painter.drawRoundedRect(target.adjusted(-i, -i + 2, i, i + 2), i, i);
        }
    } else {
        painter.fillRect(rect(), BORDER);
    }
    // Enlarged, the pixels stay sharp; reduced, they are averaged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, _zoom < 1.0);
    painter.drawImage(target, _picture);
    if (!_flash_text.isEmpty()) {
        const QRect box(_margin + 6, _margin + 6, 64, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, _flash_text);
    }
}

void PinWindow::_flash(const QString& text) {
    _flash_text = text;
    _flash_timer.start(FLASH_MS);
    update();
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _drag_from = event->globalPosition().toPoint() - pos();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
    if (_drag_from && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *_drag_from);
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _drag_from.reset();
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        close();
}

void PinWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        _set_opacity(faded(_opacity, delta));
        return;
    }
    const double next = zoomed(_zoom, delta);
    if (next == _zoom)
        return;
    const QRectF picture =
        zoom_about(QRectF(picture_geometry()), _zoom, next, event->globalPosition());
    _zoom = next;
    _place(QRect(picture.topLeft().toPoint(), _shown_size().toSize()));
    _flash(QString("%1 %").arg(std::lround(_zoom * 100)));
}

void PinWindow::_set_opacity(double opacity) {
    // Without a compositing manager the window opacity would be ignored by the X server:
    // nothing would change on screen, so nothing changes here either.
    if (!_translucent) {
        static bool told = false;
        if (!std::exchange(told, true))
            pin_log().warn("Pin opacity needs a compositing manager; none runs on this display");
        return;
    }
    _opacity = opacity;
    setWindowOpacity(_opacity);
    _flash(QString("%1 %").arg(std::lround(_opacity * 100)));
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Save))
        save();
    else if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setAccessibleName("Pinned screenshot menu");
    menu.addAction("Copy", QKeySequence::Copy, this, &PinWindow::copy);
    menu.addAction("Save", QKeySequence::Save, this, &PinWindow::save);
    menu.addAction("Open in editor", this, &PinWindow::open_in_editor);
    menu.addSeparator();
    menu.addAction("Close", QKeySequence(Qt::Key_Escape), this, &QWidget::close);
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : mapToGlobal(rect().center());
    menu.exec(at);
}

void PinWindow::copy() {
    editor::run_logged(pin_log(), "Copying the pin failed",
                       [&] { editor::copy_image_to_clipboard(_picture); });
}

void PinWindow::save() {
    editor::run_logged(pin_log(), "Saving the pin failed", [&] {
        editor::AnnotationCanvas canvas(QPixmap::fromImage(_picture));
        const auto saved = editor::save_screenshot(this, canvas, false, _window_title);
        if (!saved)
            return;
        if (!saved->asked)
            editor::tell_saved_at_once(saved->path);
        if (_own && !_own->closed())
            _own->saved(saved->path);
        else
            emit this->saved(_capture_id, saved->path);
    });
}

void PinWindow::open_in_editor() {
    // From here the editor keeps the capture; the pin stays as it is.
    if (_own)
        _own->close();
    emit editor_asked(_capture_id);
}

void PinWindow::closeEvent(QCloseEvent* event) {
    if (_own)
        _own->close();
    QWidget::closeEvent(event);
}

} // namespace glimbrel::pin
