// The faces the onboarding windows ask for, by name; elsewhere than Windows the program's
// font substitutes stand in for them.
#pragma once

#include <QFont>
#include <QStringList>

namespace glimbrel::onboarding {

QFont point_font(const QStringList& families, qreal points, int weight = QFont::Normal);
QFont pixel_font(const QStringList& families, int pixels, int weight = QFont::Normal);

inline const QStringList UI_FACE{"Segoe UI"};
inline const QStringList FIXED_FACE{"Consolas"};
inline const QStringList DRAWING_FACE{"Arial"};

} // namespace glimbrel::onboarding
