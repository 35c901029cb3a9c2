// Small helpers of the onboarding windows' painting.
#pragma once

#include <QColor>

namespace glimbrel::onboarding {

inline QColor with_alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

} // namespace glimbrel::onboarding
