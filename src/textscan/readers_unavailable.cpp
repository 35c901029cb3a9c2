// The readers of a build without Tesseract and zxing-cpp: every reading says so.
#include "textscan/codes.h"
#include "textscan/ocr.h"

namespace glimbrel::textscan {

Recognition recognize(const QImage&, const QString&, OcrControl*) {
    Recognition result;
    result.error = QStringLiteral("Reading text from pictures is not part of this build.");
    return result;
}

std::vector<Code> read_codes(const QImage&) {
    return {};
}

QString code_reading_unavailable() {
    return QStringLiteral("Reading codes from pictures is not part of this build.");
}

} // namespace glimbrel::textscan
