// The painted icons of the tool buttons.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace glimbrel::editor {

// The icon of a tool kind on a transparent square of `size` pixels (drawn for 22 and scaled
// otherwise). An unknown kind gives an empty, transparent icon.
QIcon _make_tool_icon(const QString& kind, int size = 22,
                      const QColor& color = QColor(200, 200, 200));

} // namespace glimbrel::editor
