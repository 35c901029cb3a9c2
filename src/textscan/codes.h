// QR and bar codes in a picture, read by zxing-cpp on the machine.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace glimbrel::textscan {

struct Code {
    // zxing's name of the symbology: "QRCode", "EAN-13", ...
    QString format;
    QString text;
    QRect box;
};

// Every code found, top to bottom as zxing reports them; empty when there is none.
std::vector<Code> read_codes(const QImage& image);

// Why no code can be read here, for the user; empty when codes can be read.
QString code_reading_unavailable();

// An http or https address with a host: the only content offered to open in a browser.
bool is_web_link(const QString& text);

} // namespace glimbrel::textscan
