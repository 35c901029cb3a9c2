// The readers' own library (Tesseract and zxing-cpp behind it), loaded on the first reading:
// its one exported function gives this table.
#pragma once

#include "textscan/codes.h"
#include "textscan/ocr.h"

#include <vector>

namespace glimbrel::textscan {

struct Readers {
    Recognition (*recognize)(const QImage& image, const QString& language, OcrControl* control);
    std::vector<Code> (*read_codes)(const QImage& image);
};

inline constexpr const char* READERS_ENTRY = "glimbrel_readers";
using ReadersEntry = const Readers* (*)();

} // namespace glimbrel::textscan
