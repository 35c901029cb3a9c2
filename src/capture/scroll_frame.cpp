/*
 * Frames a screen area with four thin on-top windows and sets a small bar with the height so far
 * and two buttons beside it. The constructor does all the placing: the bar is filled and measured
 * first, its place may cut the area short, and the ring is then drawn round what is left. Areas
 * come in as device pixels and windows are placed in logical ones, so the two are converted on the
 * way. Buttons and Escape only emit signals; stopping or changing mode is up to whoever listens.
 */
#include "capture/scroll_frame.h"

#include "capture/desktop_layout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>

#include <cmath>

namespace glimbrel::capture {
namespace {

constexpr Qt::WindowFlags ON_TOP = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                                   Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint;
constexpr int EDGE = 2; // logical pixels
constexpr int GAP = 1;  // between the area and its frame
constexpr int BAR_GAP = 4;

// An area across two monitors belongs to the one holding its centre; a centre on no monitor falls
// back to the primary one.
QScreen* screen_of(const QRect& device_area) {
    for (QScreen* screen : QGuiApplication::screens())
        if (native_geometry(*screen).contains(device_area.center()))
            return screen;
    return QGuiApplication::primaryScreen();
}

// Converts between the screen's device pixels and the toolkit's logical ones, rounding
// outwards so that what lies outside in one lies outside in the other.
struct ScreenScale {
    QRect native;
    QRect logical;
    qreal ratio = 1;

    // At ratio 1.5 with both origins 0, device x 100 and width 100 give floor(66.7) = 66 and
    // ceil(133.3) = 134, so a width of 68 that leaves no grabbed pixel outside.
    QRect covering(const QRect& device) const {
        const auto lx = [&](int x) { return (x - native.x()) / ratio + logical.x(); };
        const auto ly = [&](int y) { return (y - native.y()) / ratio + logical.y(); };
        const int left = int(std::floor(lx(device.x())));
        const int top = int(std::floor(ly(device.y())));
        const int right = int(std::ceil(lx(device.x() + device.width())));
        const int bottom = int(std::ceil(ly(device.y() + device.height())));
        return {left, top, right - left, bottom - top};
    }
    // The first device row at or below the logical row `y`.
    int device_y(int y) const { return native.y() + int(std::ceil((y - logical.y()) * ratio)); }
};

std::unique_ptr<QWidget> edge(const QRect& geometry) {
    auto w = std::make_unique<QWidget>(nullptr, ON_TOP);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The palette's Window colour fills the widget, so no paint handler is needed.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(0, 120, 255));
    w->setPalette(palette);
    w->setGeometry(geometry);
    return w;
}

} // namespace

ScrollFrame::ScrollFrame(const QRect& area, const QString& hint, bool manual, QObject* parent)
    : QObject(parent), _grab_area(area), _bar(std::make_unique<QWidget>(nullptr, ON_TOP)) {
    _bar->setAccessibleName("Scrolling capture");
    auto* layout = new QHBoxLayout(_bar.get());
    layout->setContentsMargins(8, 4, 4, 4);
    _status = new QLabel(_bar.get());
    _status->setAccessibleName("Height so far");
    _stop = new QPushButton("Stop", _bar.get());
    _stop->setAccessibleName("Stop scrolling capture");
    _stop->setToolTip("Stop and open the picture (Escape)");
    if (!hint.isEmpty())
        layout->addWidget(new QLabel(hint, _bar.get()));
    _by_hand = new QPushButton("By hand", _bar.get());
    _by_hand->setAccessibleName("Scroll by hand");
    _by_hand->setToolTip("Stop turning the wheel: scroll yourself, each view is added when it "
                         "settles");
    _by_hand->setCheckable(true);
    _by_hand->setChecked(manual);
    // The switch goes one way: once scrolling is by hand, from the start or after a click, the
    // button stays checked and disabled.
    _by_hand->setEnabled(!manual);
    connect(_by_hand, &QPushButton::clicked, this, [this] {
        _by_hand->setEnabled(false);
        emit manual_requested();
    });
    layout->addWidget(_by_hand);
    layout->addWidget(_status);
    layout->addWidget(_stop);
    connect(_stop, &QPushButton::clicked, this, &ScrollFrame::stop_requested);
    auto* escape = new QShortcut(Qt::Key_Escape, _bar.get());
    connect(escape, &QShortcut::activated, this, &ScrollFrame::stop_requested);
    // The label needs its text before sizeHint() is read below.
    set_height(0);

    QScreen* screen = screen_of(area);
    const ScreenScale scale{native_geometry(*screen), screen->geometry(),
                            screen->devicePixelRatio()};
    const QRect bounds = scale.logical;
    const QSize bar = _bar->sizeHint().expandedTo({220, 0});
    QRect outer = scale.covering(area);
    // Lines up the right edges of bar and area, then keeps the bar on the screen: an area ending
    // at 149 would put a 220 wide bar at -70, which becomes 0.
    const int x = std::clamp(outer.right() + 1 - bar.width(), bounds.left(),
                             bounds.right() + 1 - bar.width());
    // Below the area first, then above, then inside. BAR_GAP must stay larger than GAP + EDGE, or
    // the bar would touch the ring.
    int y = outer.bottom() + 1 + BAR_GAP;
    if (y + bar.height() > bounds.bottom() + 1) {
        y = outer.top() - BAR_GAP - bar.height();
        if (y < bounds.top()) {
            // No room outside: the bar takes the bottom of the area, which is not grabbed.
            y = outer.bottom() + 1 - bar.height() - EDGE;
            // With ratio 1, an area ending at row 1079 and a bar 36 high, y is 1042 and the last
            // grabbed row becomes 1037; the ring then ends at 1040, clear of the bar.
            _grab_area.setBottom(scale.device_y(y - BAR_GAP) - 1);
            outer = scale.covering(_grab_area);
        }
    }
    _bar->setGeometry(QRect(QPoint(x, y), bar));

    const int d = GAP + EDGE;
    const QRect ring = outer.adjusted(-d, -d, d, d);
    _edges = {edge({ring.left(), ring.top(), ring.width(), EDGE}),
              edge({ring.left(), ring.bottom() + 1 - EDGE, ring.width(), EDGE}),
              edge({ring.left(), ring.top(), EDGE, ring.height()}),
              edge({ring.right() + 1 - EDGE, ring.top(), EDGE, ring.height()})};
}

ScrollFrame::~ScrollFrame() = default;

void ScrollFrame::show() {
    for (auto& w : _edges)
        w->show();
    _bar->show();
    _bar->raise();
    // The window manager is bypassed and gives the bar no focus by itself; without this Escape
    // would not reach the shortcut.
    _bar->activateWindow();
    _stop->setFocus();
}

void ScrollFrame::hide() {
    for (auto& w : _edges)
        w->hide();
    _bar->hide();
}

void ScrollFrame::set_height(int pixels) {
    _status->setText(QString("Height: %1 px").arg(pixels));
    _bar->setWindowTitle(QString("Glimbrel — Scrolling capture, %1 px").arg(pixels));
}

} // namespace glimbrel::capture
