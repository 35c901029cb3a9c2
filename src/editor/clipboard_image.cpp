#include "editor/clipboard_image.h"

#include "core/worker_thread.h"
#include "editor/image_encoder.h"

#include <condition_variable>
#include <mutex>

namespace glimbrel::editor {
namespace {

const QString IMAGE = QStringLiteral("application/x-qt-image");
const QString PNG = QStringLiteral("image/png");

} // namespace

// Shared with the worker, which may finish after the clipboard has let go of the data.
struct ClipboardImage::Encoding {
    std::mutex mutex;
    std::condition_variable done_signal;
    QImage image; // until encoded, or for good when encoding failed
    QByteArray png;
    bool done = false;

    void finish(QByteArray bytes) {
        {
            std::lock_guard lock(mutex);
            png = std::move(bytes);
            if (!png.isEmpty())
                image = QImage();
            done = true;
        }
        done_signal.notify_all();
    }
    QByteArray wait_for_png() {
        std::unique_lock lock(mutex);
        done_signal.wait(lock, [this] { return done; });
        return png;
    }
};

ClipboardImage::ClipboardImage(const QImage& image) : _encoding(std::make_shared<Encoding>()) {
    _encoding->image = image;
    const bool started = start_worker("clipboard-png", [encoding = _encoding, image] {
        QByteArray png;
        run_guarded("clipboard-png", [&] { png = encode_png(image); });
        encoding->finish(std::move(png));
    });
    if (!started)
        _encoding->finish({});
}

ClipboardImage::~ClipboardImage() = default;

QStringList ClipboardImage::formats() const {
    return {IMAGE, PNG};
}

bool ClipboardImage::hasFormat(const QString& mime_type) const {
    return mime_type == IMAGE || mime_type == PNG;
}

QVariant ClipboardImage::retrieveData(const QString& mime_type, QMetaType type) const {
    if (!hasFormat(mime_type))
        return {};
    const bool pixels = mime_type == IMAGE && type.id() == QMetaType::QImage;
    // Pixels still kept spare a decode; they are kept for good when encoding failed.
    if (pixels) {
        std::lock_guard lock(_encoding->mutex);
        if (!_encoding->image.isNull())
            return _encoding->image;
    }
    const QByteArray png = _encoding->wait_for_png();
    if (pixels)
        return QImage::fromData(png, "PNG");
    // Empty when encoding failed: the toolkit then writes the file from the pixels itself.
    return png;
}

} // namespace glimbrel::editor
