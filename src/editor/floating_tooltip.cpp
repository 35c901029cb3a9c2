/*
 * Sizes, places and paints one frameless panel that the whole process shares. Text enters through
 * set_content(), which measures it and sets the window size and `_body`; show_at() turns that size
 * into a position and an arrow offset, and paintEvent() draws from the same values. show_at()
 * measures nothing itself, so new text has to be set before it is called.
 */
#include "editor/floating_tooltip.h"

#include "upload/notification.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace glimbrel::editor {

// Turns null by itself when the panel is deleted some other way, and instance() then makes a new
// one.
QPointer<FloatingToolTip> FloatingToolTip::_instance;

FloatingToolTip* FloatingToolTip::instance() {
    // The window's visual is fixed once made.
    if (_instance && _instance->_see_through.translucent() != widgets::translucent_windows_blend())
        destroy_instance();
    if (!_instance)
        _instance = new FloatingToolTip();
    return _instance;
}

void FloatingToolTip::destroy_instance() {
    delete _instance.data();
    _instance = nullptr;
}

FloatingToolTip::FloatingToolTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      _see_through(this), _label_font("Segoe UI", 9, QFont::Medium), _small_font("Segoe UI", 8) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    _calculate_size();
    upload::keep_toasts_clear(
        this, [this] { return isVisible() ? QList<QRect>{geometry()} : QList<QRect>{}; });
}

void FloatingToolTip::set_content(const QString& label, const QString& shortcut,
                                  const QString& description) {
    _label = label;
    _shortcut = shortcut;
    _description = description;
    _calculate_size();
    update();
}

void FloatingToolTip::_calculate_size() {
    const QFontMetrics label_fm(_label_font);
    const QFontMetrics small_fm(_small_font);
    int first_line = 2 * TT_PADDING_H + label_fm.horizontalAdvance(_label);
    if (!_shortcut.isEmpty())
        first_line += 8 + small_fm.horizontalAdvance(_shortcut) + 12;
    const bool has_description = !_description.isEmpty();
    const int description_w =
        has_description ? 2 * TT_PADDING_H + small_fm.horizontalAdvance(_description) : 0;
    const int description_h = has_description ? small_fm.height() + 2 : 0;
    const int w = std::max(first_line, description_w);
    // `hc` is the body plus the arrow. With a label 15 pixels high and no description it is 14 +
    // 15 + 6 = 35: the window is 41 high, the body spans 1 to 30 and the arrow's tip lies at 36,
    // inside the window.
    const int hc = 2 * TT_PADDING_V + label_fm.height() + description_h + TT_ARROW_SIZE;
    setFixedSize(w + 8, hc + 6);
    _body = QRectF(4, 1, w, hc - 6);
}

void FloatingToolTip::show_at(QPoint global_pos, int target_width) {
    const int centre = global_pos.x() + target_width / 2;
    int x = centre - width() / 2;
    int y = global_pos.y() - height() + 4 - TT_GAP;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The right edge is checked last, so it wins when the panel is wider than the area. In an
        // area from 0 to 1919, a panel 200 wide centred on 1900 moves from 1800 to 1715, and
        // `_arrow_x` becomes 185 to keep pointing at 1900.
        x = std::max(x, area.left() + 4);
        if (x + width() > area.right() - 4)
            x = area.right() - 4 - width();
        if (y < area.top() + 4)
            y = global_pos.y() + 40;
    }
    _arrow_x = centre - x;
    _see_through.set_outline(_outline());
    move(x, y);
    show();
    raise();
    update();
    // Comes after move() and show(), since the constructor's callback reports the geometry only
    // while the panel is visible.
    upload::ToastNotification::layout_stack();
}

QPainterPath FloatingToolTip::_outline() const {
    // Keeps the arrow's base within the body when the panel was pushed sideways. The padding makes
    // the body at least 20 wide, so the lower bound stays below the upper one, as std::clamp
    // requires.
    const double ax =
        std::clamp<double>(_arrow_x, _body.left() + TT_ARROW_SIZE, _body.right() - TT_ARROW_SIZE);
    QPainterPath shape;
    shape.addRoundedRect(_body, TT_RADIUS, TT_RADIUS);
    QPainterPath arrow;
    arrow.moveTo(ax - TT_ARROW_SIZE, _body.bottom());
    arrow.lineTo(ax + TT_ARROW_SIZE, _body.bottom());
    arrow.lineTo(ax, _body.bottom() + TT_ARROW_SIZE);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void FloatingToolTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Cut by the mask instead: the rim blends into the border colour, not the palette's.
    if (!_see_through.translucent())
        p.fillRect(rect(), TT_BORDER);
    p.setPen(QPen(TT_BORDER, 1));
    p.setBrush(TT_BG);
    p.drawPath(_outline());

    const QFontMetrics label_fm(_label_font);
    const QFontMetrics small_fm(_small_font);
    const double text_x = _body.left() + TT_PADDING_H;
    const double line_top = _body.top() + TT_PADDING_V;
    p.setFont(_label_font);
    p.setPen(TT_TEXT);
    p.drawText(QPointF(text_x, line_top + label_fm.ascent()), _label);

    if (!_shortcut.isEmpty()) {
        const double badge_w = small_fm.horizontalAdvance(_shortcut) + 10;
        const double badge_h = small_fm.height() + 4;
        // Gap and badge take 8 + 10 pixels besides the text, out of the 8 + 12 that
        // _calculate_size() reserves, so the two change together.
        const QRectF badge(text_x + label_fm.horizontalAdvance(_label) + 8,
                           line_top + (label_fm.height() - badge_h) / 2, badge_w, badge_h);
        p.setPen(Qt::NoPen);
        p.setBrush(TT_SHORTCUT_BG);
        p.drawRoundedRect(badge, 3, 3);
        p.setFont(_small_font);
        p.setPen(TT_SHORTCUT_FG);
        p.drawText(QPointF(badge.left() + 5, badge.top() + 2 + small_fm.ascent()), _shortcut);
    }
    if (!_description.isEmpty()) {
        p.setFont(_small_font);
        p.setPen(TT_DESCRIPTION);
        p.drawText(QPointF(text_x, line_top + label_fm.height() + 2 + small_fm.ascent()),
                   _description);
    }
}

} // namespace glimbrel::editor
