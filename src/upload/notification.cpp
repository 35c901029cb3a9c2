/*
 * Keeps one shared stack of toasts and places, animates and removes them. A toast joins the stack
 * in show_animated and leaves it when its time is up, on a click, on close or on destruction; each
 * of these goes through _leave_stack, which sends the remaining toasts to their new slots. Slots
 * are worked out afresh from the primary screen, the number of toasts and the areas the keep-clear
 * callbacks report. Both shared lists are function statics used without a lock, so all of this
 * belongs on the GUI thread.
 */
#include "upload/notification.h"

#include "platform/shell.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace glimbrel::upload {

namespace {

// Oldest toast first; the index is the slot number. The QPointers do not own the toasts and turn
// null when one is destroyed.
QList<QPointer<ToastNotification>>& stack() {
    static QList<QPointer<ToastNotification>> toasts;
    return toasts;
}

// Null QPointers compare equal, so this drops the entries of destroyed toasts, which would
// otherwise take up a slot.
void prune() {
    stack().removeAll(QPointer<ToastNotification>());
}

QRect available_area() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

struct KeepClearEntry {
    QPointer<QObject> owner;
    KeepClear areas;
};

QList<KeepClearEntry>& keep_clear_entries() {
    static QList<KeepClearEntry> entries;
    return entries;
}

QList<QRect> blocked_areas() {
    auto& entries = keep_clear_entries();
    // Entries of destroyed owners go before the callbacks run, since a callback may use its owner.
    entries.removeIf([](const KeepClearEntry& entry) { return !entry.owner; });
    QList<QRect> blocked;
    for (const KeepClearEntry& entry : entries)
        blocked += entry.areas();
    return blocked;
}

bool covers_any(const QRect& rect, const QList<QRect>& blocked) {
    return std::any_of(blocked.begin(), blocked.end(),
                       [&](const QRect& area) { return area.intersects(rect); });
}

// The slots of a stack at `x` whose lowest toast ends just above `bottom`, growing up.
QList<QPoint> column(int x, int bottom, QSize size, int count) {
    // With bottom 1023 and toasts 80 high, slot 0 starts at y 943 and slot 1 at 943 - 88 = 855.
    QList<QPoint> stack_slots;
    for (int i = 0; i < count; ++i)
        stack_slots.append(QPoint(x, bottom - size.height() - i * (size.height() + TOAST_GAP)));
    return stack_slots;
}

// The bounding box includes the gaps between toasts, so an area lying wholly in a gap counts as
// covered too.
QRect spanned(const QList<QPoint>& stack_slots, QSize size) {
    QRect all;
    for (const QPoint& slot : stack_slots)
        all |= QRect(slot, size);
    return all;
}

// Raising the count to at least slot + 1 keeps the index inside the returned list.
QPoint slot_position(int slot, QSize size, int count) {
    return toast_slots(available_area(), size, std::max(count, slot + 1), blocked_areas())[slot];
}

const QColor TOAST_BORDER(60, 60, 60);
const QColor TOAST_FILL(30, 30, 30, 240);
constexpr double TOAST_RADIUS = 10;

struct IconLook {
    const char* character;
    const char* color;
    const char* circle;
};

IconLook icon_look(const QString& icon_type) {
    if (icon_type == "success")
        return {"✓", "#4cd964", "#2a3a2a"};
    if (icon_type == "error")
        return {"✗", "#ff3b30", "#3a2a2a"};
    return {"↑", "#007aff", "#2a2a3a"};
}

// Plain text stops QLabel from detecting markup, so a message holding "<" or "&" is shown as it
// is.
QLabel* make_text_label(const QString& text, const QFont& font, const QString& color,
                        QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
    return label;
}

} // namespace

void keep_toasts_clear(QObject* owner, KeepClear areas) {
    keep_clear_entries().append({owner, std::move(areas)});
}

// The corner first, as ever; then above whatever blocks it in the same column, on the right
// and then on the left. Nowhere free: the corner.
QList<QPoint> toast_slots(QRect area, QSize size, int count, const QList<QRect>& blocked) {
    // QRect::bottom() is the last row inside: an area of 1920 x 1040 at 0,0 gives 1039 - 16 =
    // 1023, and the corner's x is 1919 - 340 - 16 = 1563. The count must be at least 1, because
    // corner.first() is read below.
    const int bottom = area.bottom() - TOAST_MARGIN;
    const auto fits = [&](const QList<QPoint>& stack_slots) {
        const QRect all = spanned(stack_slots, size);
        return area.contains(all) && !covers_any(all, blocked);
    };
    const QList<QPoint> corner =
        column(area.right() - size.width() - TOAST_MARGIN, bottom, size, count);
    // The first pass starts at the corner itself, so a free corner is returned without a lift.
    for (const int x : {corner.first().x(), area.left() + TOAST_MARGIN}) {
        QList<QPoint> lifted = column(x, bottom, size, count);
        // Each step lifts the stack above the lowest area it still covers.
        for (int lifts = 0; lifts < 8 && !fits(lifted) && area.contains(spanned(lifted, size));
             ++lifts) {
            // If the stack meets a block whose top is 900, edge drops from 1023 to 892 and slot 0
            // moves from y 943 to 812, leaving 8 free rows. The smallest top wins, so one step
            // clears all blocks touched now; the new place may touch others, hence the loop.
            const QRect all = spanned(lifted, size);
            int edge = all.bottom() + 1;
            for (const QRect& block : blocked)
                if (block.intersects(all))
                    edge = std::min(edge, block.top() - TOAST_GAP);
            lifted = column(x, edge, size, count);
        }
        if (fits(lifted))
            return lifted;
    }
    return corner;
}

// Only builds the widget; it is neither visible nor in the stack until show_animated. Closing
// deletes the object, so it must be created with new.
ToastNotification::ToastNotification(const QString& title, const QString& message,
                                     const QString& icon_type, int duration_ms)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowDoesNotAcceptFocus),
      _see_through(this), _duration_ms(duration_ms) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(TOAST_WIDTH, TOAST_HEIGHT);
    QPainterPath outline;
    outline.addRoundedRect(_frame(), TOAST_RADIUS, TOAST_RADIUS);
    _see_through.set_outline(outline);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    const IconLook look = icon_look(icon_type);
    auto* icon = new QLabel(QString::fromUtf8(look.character), this);
    icon->setObjectName("toast_icon");
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QString("color: %1; background: %2; border-radius: 16px;"
                                " font-size: 22px; font-weight: bold;")
                            .arg(look.color, look.circle));
    layout->addWidget(icon);

    auto* text = new QVBoxLayout();
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    QFont title_font("Segoe UI", 10);
    title_font.setBold(true);
    auto* title_label = make_text_label(title, title_font, "white", this);
    title_label->setObjectName("toast_title");
    text->addWidget(title_label);
    auto* message_label = make_text_label(message, QFont("Segoe UI", 8), "#aaaaaa", this);
    message_label->setObjectName("toast_message");
    message_label->setWordWrap(true);
    text->addWidget(message_label);
    layout->addLayout(text, 1);

    // _slide and _reposition both drive pos, so they must not run together; _move_to_slot stops
    // both before it starts the second.
    _slide = new QPropertyAnimation(this, "pos", this);
    _slide->setDuration(300);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    _reposition = new QPropertyAnimation(this, "pos", this);
    _reposition->setDuration(200);
    _reposition->setEasingCurve(QEasingCurve::OutCubic);
    _fade = new QPropertyAnimation(this, "windowOpacity", this);
    _fade->setDuration(400);
    _fade->setStartValue(1.0);
    _fade->setEndValue(0.0);
    _fade->setEasingCurve(QEasingCurve::InQuad);
    connect(_fade, &QPropertyAnimation::finished, this, &QWidget::close);
}

// Covers a toast deleted without being closed. QPointers to it are still set at this point, so the
// stack entry can be found by address.
ToastNotification::~ToastNotification() {
    _leave_stack();
}

void ToastNotification::set_click_url(const QString& url) {
    set_click_action([url] { platform::open_url(url.toStdString()); });
}

void ToastNotification::set_click_action(std::function<void()> action) {
    _click_action = std::move(action);
    setCursor(Qt::PointingHandCursor);
}

QList<ToastNotification*> ToastNotification::active_toasts() {
    prune();
    QList<ToastNotification*> toasts;
    for (const auto& toast : stack())
        toasts.append(toast.data());
    return toasts;
}

// The slot is the stack's size before the toast is added: with two on screen it gets slot 2 of 3.
void ToastNotification::show_animated() {
    prune();
    const int slot = static_cast<int>(stack().size());
    stack().append(this);
    const QPoint target = slot_position(slot, size(), slot + 1);
    // Starts just below the available area in the target's column, so the slide is purely
    // vertical. Moving before show() keeps the toast from appearing elsewhere first.
    move(target.x(), available_area().bottom() + 10);
    show();
    _slide->setStartValue(pos());
    _slide->setEndValue(target);
    _slide->start();
    // A coarse timer may fire up to 5 % early: 7.6 s of an 8 s toast.
    QTimer::singleShot(_duration_ms, Qt::PreciseTimer, this, &ToastNotification::_dismiss);
}

void ToastNotification::_dismiss() {
    // The timer can still fire after a click, while the action's modal loop keeps the closed toast
    // alive.
    if (_dismissed)
        return;
    _dismissed = true;
    // Leaving before the fade lets the toasts above move down while this one fades.
    _leave_stack();
    _fade->start();
}

// The action runs once the toast is off the screen: it may open a modal box. A modal loop
// does not delete the closed toast under it.
void ToastNotification::mousePressEvent(QMouseEvent*) {
    // The copy lives in this call, so running it does not depend on the toast after close().
    const std::function<void()> action = _click_action;
    // A click during the fade finds _dismissed set: the fade runs on to its end and the action
    // still runs.
    if (!_dismissed) {
        _dismissed = true;
        _leave_stack();
        close();
    }
    if (action)
        action();
}

void ToastNotification::closeEvent(QCloseEvent* event) {
    _dismissed = true;
    _leave_stack();
    QWidget::closeEvent(event);
}

// Several steps of one toast's end call this; only the call that removes the entry moves the
// others.
void ToastNotification::_leave_stack() {
    if (stack().removeAll(this) > 0)
        layout_stack();
}

void ToastNotification::_move_to_slot(QPoint target) {
    // A toast still sliding in would otherwise end in the slot it started for.
    _slide->stop();
    // Starting again from the current pos() lets an interrupted move carry on without a jump.
    _reposition->stop();
    _reposition->setStartValue(pos());
    _reposition->setEndValue(target);
    _reposition->start();
}

void ToastNotification::layout_stack() {
    prune();
    // A copy keeps indexes and count steady if a keep-clear callback closes a toast meanwhile; the
    // null check covers one that was deleted.
    const auto toasts = stack();
    for (int i = 0; i < toasts.size(); ++i)
        if (toasts[i])
            toasts[i]->_move_to_slot(
                slot_position(i, toasts[i]->size(), static_cast<int>(toasts.size())));
}

// The half-pixel inset centres the 1-pixel pen on the outermost pixels: 340 x 80 gives a frame
// from 0.5,0.5 to 339.5,79.5, so the border is not clipped.
QRectF ToastNotification::_frame() const {
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
}

void ToastNotification::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opaque and cut by the mask, the rim blends into the border colour.
    if (!_see_through.translucent())
        p.fillRect(rect(), TOAST_BORDER);
    p.setPen(QPen(TOAST_BORDER, 1));
    // Building a QColor from rgb() drops the alpha of 240, which gives the opaque fill.
    p.setBrush(_see_through.translucent() ? TOAST_FILL : QColor(TOAST_FILL.rgb()));
    p.drawRoundedRect(_frame(), TOAST_RADIUS, TOAST_RADIUS);
}

} // namespace glimbrel::upload
