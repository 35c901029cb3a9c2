// The five stroke widths of the size slider, index 0 to 4; index 2 (6) is the default.
#pragma once

#include <array>

namespace glimbrel::editor {

inline constexpr std::array<int, 5> WIDTH_PRESETS{2, 4, 6, 9, 14};

} // namespace glimbrel::editor
