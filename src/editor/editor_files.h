// What an editor window does with the clipboard and with image files: copying the selected
// text or the whole image, pasting text, saving through the save dialog, and the image
// files that "+ Add Image" and a drop bring in.
#pragma once

#include "editor/title_messages.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;
class QWidget;

namespace glimbrel::editor {

class AnnotationCanvas;

// The selected text annotation's text when there is one, else the whole image; says which
// title message tells the outcome.
TitleMessage copy_to_clipboard(AnnotationCanvas& canvas);
// The clipboard's text, trimmed, as a text annotation; nothing when it is blank.
void paste_clipboard_text(AnnotationCanvas& canvas);
struct SavedFile {
    QString path;
    bool asked = true; // through the save dialog
};
// Saves into the folder, format and file-name pattern of the settings (`window_title` fills
// its {title}): through the save dialog, or at once when "save_without_asking" says so and
// `always_ask` does not. The file written, or nothing after a cancelled dialog or a failed
// write, which a warning box reports.
std::optional<SavedFile> save_screenshot(QWidget* parent, AnnotationCanvas& canvas, bool always_ask,
                                         const QString& window_title);
// The image of a file the user picks in the open dialog; nothing when cancelled or when it
// does not load.
std::optional<QImage> pick_image(QWidget* parent);
// The local image files among dropped URLs.
QStringList dropped_images(const QMimeData* data);

// An image read from a file or the clipboard, or why there is none: the reader's own words,
// or that the image is larger than the reader's allocation limit.
struct ReadImage {
    QImage image;
    QString error; // empty when `image` loaded, and for a clipboard holding no image at all
};
ReadImage read_image_file(const QString& path);
ReadImage read_clipboard_image();
// Tells in a toast that a save without the dialog wrote `path`; a click opens its folder.
void tell_saved_at_once(const QString& path);
// Tells in a toast (and the log) that the dropped file at `path` did not load, and why.
void tell_drop_failed(const QString& path, const QString& error);

} // namespace glimbrel::editor
