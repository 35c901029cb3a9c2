/*
 * Copying and saving both report failure through their return value and the log. A copy counts as
 * done when the clipboard, read back, holds an image, not when the data was handed over. A save
 * encodes the whole file in memory first, so nothing is written when encoding fails.
 */
#include "editor/image_export.h"

#include "core/atomic_file.h"
#include "editor/clipboard_image.h"
#include "editor/guard.h"
#include "editor/image_encoder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <filesystem>

namespace glimbrel::editor {
namespace {

constexpr int CLIPBOARD_ATTEMPTS = 3;

bool clipboard_holds_image(const QClipboard& clipboard) {
    const QMimeData* data = clipboard.mimeData();
    // Ownership is asked for just where the platform has a separate selection, as X11 does;
    // elsewhere an image on the clipboard is enough.
    return data && data->hasImage() &&
           (!clipboard.supportsSelection() || clipboard.ownsClipboard());
}

} // namespace

bool copy_image_to_clipboard(const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (int attempt = 1; attempt <= CLIPBOARD_ATTEMPTS; ++attempt) {
        if (attempt > 1)
            QCoreApplication::processEvents();
        bool stored = false;
        run_quietly([&] {
            // Each attempt needs a new object, since the clipboard takes ownership of the one it
            // is given.
            clipboard->setMimeData(new ClipboardImage(image));
            stored = clipboard_holds_image(*clipboard);
        });
        if (stored)
            return true;
    }
    canvas_log().warn("Clipboard copy failed after 3 attempts");
    return false;
}

FileWrite save_image_file(const QImage& image, const QString& path, const QString& format,
                          int quality) {
    FileWrite write;
    const QByteArray bytes = encode_image(image, format, quality);
    if (bytes.isEmpty()) {
        write.error = "the image could not be encoded";
    } else {
        try {
            core::write_file_atomically(path.toStdU16String(), bytes.toStdString());
            write.written = true;
        } catch (const std::filesystem::filesystem_error& e) {
            write.error = QString::fromStdString(e.code().message());
        }
    }
    if (!write)
        canvas_log().warn("Could not save {}: {}", path.toStdString(), write.error.toStdString());
    return write;
}

} // namespace glimbrel::editor
