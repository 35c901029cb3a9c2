// A toast: a small dark popup that slides up into the bottom-right corner of the primary
// screen, stacks above the toasts already there, goes away after its display time (fading)
// or at once when clicked, and never takes the keyboard focus. It deletes itself when it
// closes, so keep it in a QPointer.
//
// The stack keeps clear of the areas windows report (the controls of the window in use, a
// tooltip on screen): where the corner would cover one, it goes above them in the same
// column, else above them at the left.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "widgets/see_through_window.h"

#include <functional>

class QPropertyAnimation;

namespace glimbrel::upload {

// Screen areas, in global coordinates, that toasts must not cover right now.
using KeepClear = std::function<QList<QRect>()>;
// Asks `areas` at every layout of the stack for as long as `owner` lives.
void keep_toasts_clear(QObject* owner, KeepClear areas);
// Where a stack of `count` toasts of `size` goes on `area` so that it covers none of
// `blocked`: the top-left corner of each slot, the lowest (oldest) first.
QList<QPoint> toast_slots(QRect area, QSize size, int count, const QList<QRect>& blocked);

inline constexpr int TOAST_WIDTH = 340;
inline constexpr int TOAST_HEIGHT = 80;
inline constexpr int TOAST_MARGIN = 16; // from the available area's right and bottom
inline constexpr int TOAST_GAP = 8;     // between stacked toasts

class ToastNotification : public QWidget {
    Q_OBJECT

  public:
    // icon_type: "success", "error", or anything else for the blue upload arrow.
    ToastNotification(const QString& title, const QString& message,
                      const QString& icon_type = "success", int duration_ms = 4000);
    ~ToastNotification() override;

    // Slides the toast into the next free slot and starts its display time.
    void show_animated();
    // A click opens this address in the web browser before the toast goes away.
    void set_click_url(const QString& url);
    // A click runs `action` once the toast has gone away.
    void set_click_action(std::function<void()> action);
    bool is_dismissed() const { return _dismissed; }

    // The toasts on screen, oldest (lowest) first.
    static QList<ToastNotification*> active_toasts();
    // Moves every toast on screen to its slot, as the areas to keep clear are now.
    static void layout_stack();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QRectF _frame() const;
    void _dismiss();
    void _leave_stack();
    void _move_to_slot(QPoint target);

    widgets::SeeThroughWindow _see_through;
    int _duration_ms;
    bool _dismissed = false;
    std::function<void()> _click_action;
    QPropertyAnimation* _slide = nullptr;
    QPropertyAnimation* _reposition = nullptr;
    QPropertyAnimation* _fade = nullptr;
};

} // namespace glimbrel::upload
