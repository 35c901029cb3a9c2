// The editor's own tooltip: one dark panel per process with a label, an optional shortcut
// badge and description, and an arrow pointing down at the target. Never takes the focus.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "widgets/see_through_window.h"

namespace glimbrel::editor {

inline const QColor TT_BG(22, 24, 28);
inline const QColor TT_BORDER(50, 54, 62);
inline const QColor TT_TEXT(240, 240, 244);
inline const QColor TT_SHORTCUT_BG(44, 48, 56);
inline const QColor TT_SHORTCUT_FG(160, 170, 190);
inline const QColor TT_DESCRIPTION(160, 160, 168);
inline constexpr int TT_ARROW_SIZE = 6;
inline constexpr int TT_PADDING_H = 10;
inline constexpr int TT_PADDING_V = 7;
inline constexpr int TT_RADIUS = 6;
inline constexpr int TT_SHOW_DELAY = 450;
inline constexpr int TT_GAP = 6;

class FloatingToolTip : public QWidget {
    Q_OBJECT

  public:
    // The panel of the process, made on first use, and made again when a compositing
    // manager has started or stopped since.
    static FloatingToolTip* instance();
    // The panel if one has been made, else null.
    static FloatingToolTip* current() { return _instance; }
    // Destroys the panel; the next instance() makes a new one. Harmless when there is none.
    static void destroy_instance();

    void set_content(const QString& label, const QString& shortcut = {},
                     const QString& description = {});
    // Shows the panel centred just above a target whose top-left is `global_pos`, kept
    // inside the primary screen's available area.
    void show_at(QPoint global_pos, int target_width);

    const QString& label() const { return _label; }
    const QString& shortcut() const { return _shortcut; }
    const QString& description() const { return _description; }
    // Where the arrow points, in window coordinates, before clamping to the body.
    int arrow_x() const { return _arrow_x; }
    QRectF body_rect() const { return _body; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    FloatingToolTip();
    void _calculate_size();
    // The body with the arrow, in window coordinates.
    QPainterPath _outline() const;

    static QPointer<FloatingToolTip> _instance;
    widgets::SeeThroughWindow _see_through;
    QFont _label_font;
    QFont _small_font;
    QString _label;
    QString _shortcut;
    QString _description;
    QRectF _body;
    int _arrow_x = 0;
};

} // namespace glimbrel::editor
