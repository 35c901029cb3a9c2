// The self-host wizard's own warm palette and its button and field styles.
#pragma once

#include <QString>

namespace glimbrel::settings_ui::self_host {

inline constexpr const char* COLOR_BG = "#17181C";
inline constexpr const char* COLOR_CARD = "#1F2025";
inline constexpr const char* COLOR_CARD_EDGE = "#2A2B31";
inline constexpr const char* COLOR_TEXT_HI = "#F4F4F2";
inline constexpr const char* COLOR_TEXT = "#BEC0C6";
inline constexpr const char* COLOR_TEXT_MUTE = "#7A7C85";
inline constexpr const char* COLOR_ACCENT = "#C9A66B";
inline constexpr const char* COLOR_ACCENT_HI = "#E1BE82";
inline constexpr const char* COLOR_SUCCESS = "#7FA88E";
inline constexpr const char* COLOR_ERROR = "#D8797A";
inline constexpr const char* COLOR_INPUT_BG = "#2A2B31";
inline constexpr const char* COLOR_INPUT_EDGE = "#3A3B41";

QString primary_button_style();
QString secondary_button_style();
QString text_field_style();
// A label's colour and font, e.g. label_style(COLOR_TEXT_MUTE, "10pt").
QString label_style(const char* colour, const QString& size, const QString& extra = {});

} // namespace glimbrel::settings_ui::self_host
