/*
 * Turns a picture into 8-bit gray, lets zxing-cpp decode it and copies each valid result into a
 * Code.
 */
#include "textscan/codes.h"

#include <ZXing/ReadBarcode.h>

namespace glimbrel::textscan {

std::vector<Code> read_codes(const QImage& image) {
    std::vector<Code> codes;
    if (image.isNull())
        return codes;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only borrows the pixels of `gray`, which must therefore live until decoding ends;
    // the row length is passed because QImage pads its rows.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true).setTryRotate(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        QRect box;
        // Corners at x 10 and 50 give a width of 41, as both corner pixels count.
        for (const ZXing::PointI& corner : result.position())
            box |= QRect(corner.x, corner.y, 1, 1);
        codes.push_back({QString::fromLatin1(ZXing::ToString(result.format())),
                         QString::fromStdString(result.text()), box});
    }
    return codes;
}

} // namespace glimbrel::textscan
