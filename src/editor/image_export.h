// Handing the finished image on: to the clipboard, or to a file written in one piece.
#pragma once

#include <QImage>
#include <QString>

namespace glimbrel::editor {

// Puts `image` on the clipboard, retrying a few times; true once the clipboard holds it.
// The clipboard keeps it compressed (see clipboard_image.h).
bool copy_image_to_clipboard(const QImage& image);

// Whether a file was written, and if not, why (the system's words, e.g. "No space left on
// device").
struct FileWrite {
    bool written = false;
    QString error;
    explicit operator bool() const { return written; }
};

// Encodes `image` as `format` and writes it beside `path`, renamed into place, so a failed
// save never truncates a file. Failures are logged.
FileWrite save_image_file(const QImage& image, const QString& path, const QString& format,
                          int quality);

} // namespace glimbrel::editor
