// Handing the finished image on: to the clipboard, or to a file written in one piece.
#pragma once

#include <QImage>
#include <QString>

namespace glimbrel::editor {

// Puts `image` on the clipboard, retrying a few times; true once the clipboard holds it.
// The clipboard keeps it compressed (see clipboard_image.h).
bool copy_image_to_clipboard(const QImage& image);

// Encodes `image` as `format` and writes it beside `path`, renamed into place, so a failed
// save never truncates a file. Failures are logged; returns whether the file was written.
bool save_image_file(const QImage& image, const QString& path, const QString& format, int quality);

} // namespace glimbrel::editor
