// The welcome splash's own warm charcoal palette with a gold accent.
#pragma once

#include <QColor>

namespace glimbrel::onboarding {

// Being inline, each colour is one object shared by the files that include this header.
inline const QColor COLOR_CARD(0x17, 0x18, 0x1C);
inline const QColor COLOR_CARD_EDGE(0x23, 0x24, 0x29);
inline const QColor COLOR_HAIR(0x2A, 0x2B, 0x31);
// The four text shades run from brightest to dimmest.
inline const QColor COLOR_TEXT_HI(0xF4, 0xF4, 0xF2);
inline const QColor COLOR_TEXT(0xBE, 0xC0, 0xC6);
inline const QColor COLOR_TEXT_MUTE(0x7A, 0x7C, 0x85);
inline const QColor COLOR_TEXT_FAINT(0x4E, 0x50, 0x59);
inline const QColor COLOR_INPUT_BG(0x1F, 0x20, 0x25);
inline const QColor COLOR_INPUT_EDGE(0x2F, 0x31, 0x39);
// Same value as COLOR_ACCENT but defined separately, so a new accent has to be entered here too
// for the focus border to match.
inline const QColor COLOR_INPUT_EDGE_FOCUS(0xC9, 0xA6, 0x6B);
inline const QColor COLOR_ACCENT(0xC9, 0xA6, 0x6B);
inline const QColor COLOR_ACCENT_HI(0xE1, 0xBE, 0x82);
inline const QColor COLOR_ERROR(0xD8, 0x79, 0x7A);

} // namespace glimbrel::onboarding
