#include "reference_image.h"

#include "test_profile.h"

#include <QFont>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace {

// A pixel counts as different past this much in any channel; an image as different when
// more than this share of its pixels are.
constexpr int CHANNEL_TOLERANCE = 8;
constexpr double PIXEL_SHARE = 0.0001;

int channel_distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

bool updating() {
    const char* value = std::getenv("GLIMBREL_UPDATE_REFERENCES");
    return value && std::strcmp(value, "1") == 0;
}

QString reference_path(const QString& name) {
    return QStringLiteral(GLIMBREL_REFERENCE_DIR "/%1.png").arg(name);
}

bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// Lossless, so that faint parts (glows, shadows) keep counting; without an alpha channel
// where there is no transparency, at zlib's strongest level.
QString write_reference(const QImage& image, const QString& path) {
    const QImage stored = opaque(image) ? image.convertToFormat(QImage::Format_RGB32) : image;
    return stored.save(path, "PNG", 0) ? QString() : "cannot write " + path;
}

} // namespace

void use_program_fonts() {
    QFont::insertSubstitutions("Segoe UI", {"DejaVu Sans", "Liberation Sans"});
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans"});
}

QString compare_with_reference(const QImage& image, const QString& name) {
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    if (updating())
        return write_reference(actual, reference_path(name));
    const QImage expected = QImage(reference_path(name)).convertToFormat(QImage::Format_ARGB32);
    const QString scratch =
        QString::fromStdString(glimbrel::test::scratch_dir("look-" + name.toStdString()).string());
    actual.save(scratch + "/actual.png");
    if (expected.isNull())
        return "no reference image " + reference_path(name);
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2, reference %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    QImage difference(actual.size(), QImage::Format_RGB32);
    difference.fill(Qt::black);
    qsizetype different = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (channel_distance(actual.pixel(x, y), expected.pixel(x, y)) > CHANNEL_TOLERANCE) {
                ++different;
                difference.setPixel(x, y, qRgb(255, 0, 255));
            }
    const double share = double(different) / (actual.width() * actual.height());
    if (share <= PIXEL_SHARE)
        return {};
    difference.save(scratch + "/difference.png");
    return QStringLiteral("%1 of %2 pixels differ (%3 %); see %4")
        .arg(different)
        .arg(actual.width() * actual.height())
        .arg(share * 100, 0, 'f', 2)
        .arg(scratch);
}
