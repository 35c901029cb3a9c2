// The painted icons of the tool buttons.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;

namespace glimbrel::editor {

// The icon of a tool kind on a transparent square of `size` pixels (drawn for 22 and scaled
// otherwise). An unknown kind gives an empty, transparent icon.
QIcon _make_tool_icon(const QString& kind, int size = 22,
                      const QColor& color = QColor(200, 200, 200));

// The icons of the kind table's rows, each on a 22 x 22 square in `c`.
void icon_arrow(QPainter& p, const QColor& c);
void icon_arrow_text(QPainter& p, const QColor& c);
void icon_line(QPainter& p, const QColor& c);
void icon_rect(QPainter& p, const QColor& c);
void icon_ellipse(QPainter& p, const QColor& c);
void icon_pen(QPainter& p, const QColor& c);
void icon_highlighter(QPainter& p, const QColor& c);
void icon_text(QPainter& p, const QColor& c);
void icon_bold_text(QPainter& p, const QColor& c);
void icon_blur(QPainter& p, const QColor& c);
void icon_crop(QPainter& p, const QColor& c);
void icon_step_marker(QPainter& p, const QColor& c);

} // namespace glimbrel::editor
