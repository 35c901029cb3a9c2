#include "textscan/ocr.h"

#include <QPainter>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <cmath>
#include <memory>

namespace glimbrel::textscan {
namespace {

// Screen text is small: below this height a picture is read enlarged, where Tesseract's
// models see glyphs nearer the height they were trained on; 1.5 reads 11 px text as well as
// 2 does.
constexpr int UPSCALE_BELOW_HEIGHT = 1400;
constexpr double UPSCALE = 1.5;

// Gray, dark text on light ground (Tesseract reads dark themes badly), scaled up when small.
QImage prepared(const QImage& image, double scale) {
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < gray.height(); y += 4) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); x += 4)
            sum += row[x];
    }
    const qint64 samples = qint64((gray.height() + 3) / 4) * ((gray.width() + 3) / 4);
    if (samples > 0 && sum / samples < 128)
        gray.invertPixels();
    if (scale > 1)
        gray = gray.scaled((QSizeF(gray.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    return gray;
}

struct ApiEnd {
    void operator()(tesseract::TessBaseAPI* api) const {
        api->End();
        delete api;
    }
};

} // namespace

Recognition recognize(const QImage& image, const QString& language, OcrControl* control) {
    Recognition result;
    const QString lang = usable_language(language);
    if (lang.isEmpty()) {
        result.error = QStringLiteral("No text recognition language is installed in %1. "
                                      "Install the package tesseract-ocr-eng (or another "
                                      "tesseract-ocr-* language) and try again.")
                           .arg(language_folder());
        return result;
    }
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return result;

    // Tesseract asks OpenMP for a fixed number of threads whatever the machine has; on two
    // cores their spinning took ten times as long. Dynamic teams stay within the cores
    // this process may use.
    omp_set_dynamic(1);
    std::unique_ptr<tesseract::TessBaseAPI, ApiEnd> api(new tesseract::TessBaseAPI);
    if (api->Init(language_folder().toUtf8().constData(), lang.toUtf8().constData(),
                  tesseract::OEM_LSTM_ONLY) != 0) {
        result.error = QStringLiteral("Text recognition could not load the language \"%1\" "
                                      "from %2. Reinstall its tesseract-ocr package.")
                           .arg(lang, language_folder());
        return result;
    }
    // Screenshots hold scattered labels as often as paragraphs: find every line, keep the
    // lines of a block together.
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api->SetVariable("debug_file", "/dev/null");
    // The picture is turned dark on light already: no second reading of each line inverted.
    api->SetVariable("tessedit_do_invert", "0");

    const double scale = image.height() < UPSCALE_BELOW_HEIGHT ? UPSCALE : 1.0;
    const QImage gray = prepared(image, scale);
    api->SetImage(gray.constBits(), gray.width(), gray.height(), 1,
                  static_cast<int>(gray.bytesPerLine()));
    api->SetSourceResolution(int(96 * scale));

    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = control;
    monitor.cancel = [](void* data, int) {
        const auto* shared = static_cast<OcrControl*>(data);
        return shared && shared->cancel.load();
    };
    monitor.progress_callback2 = [](tesseract::ETEXT_DESC* desc, int, int, int, int) {
        if (auto* shared = static_cast<OcrControl*>(desc->cancel_this))
            shared->percent = desc->progress;
        return true;
    };
    const int failed = api->Recognize(&monitor);
    if (control && control->cancel) {
        result.cancelled = true;
        return result;
    }
    if (failed != 0) {
        result.error = QStringLiteral("Text recognition failed on this picture.");
        return result;
    }

    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    QStringList lines;
    int line = -1;
    if (it) {
        do {
            std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
            const QString text = QString::fromUtf8(utf8.get()).trimmed();
            if (text.isEmpty())
                continue;
            if (line < 0 || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                ++line;
                lines << QString();
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            const QRect box(
                QPoint(int(std::floor(left / scale)), int(std::floor(top / scale))),
                QPoint(int(std::ceil(right / scale)) - 1, int(std::ceil(bottom / scale)) - 1));
            result.words.push_back({text, box, line});
            QString& current = lines.last();
            if (!current.isEmpty())
                current += QLatin1Char(' ');
            current += text;
        } while (it->Next(tesseract::RIL_WORD));
    }
    if (control)
        control->percent = 100;
    result.text = lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace glimbrel::textscan
