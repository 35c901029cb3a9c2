/*
 * Moves pictures and text between an annotation canvas, the clipboard and image files. Images from
 * files and from raw clipboard data pass through one size-checking reader, so both report failures
 * as text in a ReadImage. Saving reads the settings anew, builds a file name, settles on a path
 * with or without the dialog, and lets the canvas write the file. Nothing is kept between calls.
 * Clipboard access and toasts run inside the run_logged or run_quietly guards, and a failure there
 * becomes a return value or a log entry.
 */
#include "editor/editor_files.h"

#include "core/file_read.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "editor/canvas.h"
#include "editor/file_name_pattern.h"
#include "editor/guard.h"
#include "upload/notification.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace glimbrel::editor {
namespace {

// Before reading: a picture past the limit fails in the reader with a text that does not say
// why.
ReadImage read_with(QImageReader& reader) {
    // The size is asked for before any decoding. A format that does not report one gives an
    // invalid size and goes straight to read(), as does a limit of 0, which means no limit in Qt.
    ReadImage read;
    const QSize size = reader.size();
    const qint64 limit_mb = QImageReader::allocationLimit();
    // Counts four bytes a pixel, in 64 bits because the product can exceed an int. With a limit of
    // 256 MB, 8192 × 8192 comes to exactly 256 MB and passes, while one more column is refused.
    if (size.isValid() && limit_mb > 0 &&
        qint64(size.width()) * size.height() * 4 > limit_mb * 1024 * 1024) {
        read.error = QString("the image is %1 × %2 pixels, more than the %3 MB an image may take")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(limit_mb);
        return read;
    }
    read.image = reader.read();
    if (read.image.isNull())
        read.error = reader.errorString();
    return read;
}

void tell_save_failed(QWidget* parent, const QString& path, const QString& error) {
    // Window-modal and not waited for: the editor keeps its picture and can save again.
    auto* box = new QMessageBox(
        QMessageBox::Warning, "Could not save the screenshot",
        QString("Could not save the screenshot to\n%1\n\n%2.\n\nThe picture is still in the "
                "editor: free some space or choose another folder, then save again.")
            .arg(QDir::toNativeSeparators(path), error),
        QMessageBox::Ok, parent);
    // open() returns at once, so the box has to outlive this function; it deletes itself on
    // closing instead of staying with the parent window until that goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

TitleMessage copy_to_clipboard(AnnotationCanvas& canvas) {
    const int index = canvas.selected_index();
    if (index >= 0 && index < static_cast<int>(canvas.annotations.size())) {
        const Annotation& ann = canvas.annotations[index];
        // The copy is part of the condition: when setting the text fails, control falls through
        // and the whole image is copied instead.
        if (is_text_kind(ann.tool) && !ann.text.isEmpty() &&
            run_logged(editor_log(), "Failed to copy annotation text",
                       [&] { QGuiApplication::clipboard()->setText(ann.text); }))
            return TitleMessage::text_copied;
    }
    // Stays false both when the canvas reports failure and when the call breaks off inside the
    // guard, so either way the title says the copy failed.
    bool copied = false;
    run_logged(editor_log(), "copy_to_clipboard failed",
               [&] { copied = canvas.copy_to_clipboard(); });
    return copied ? TitleMessage::copied : TitleMessage::copy_failed;
}

void paste_clipboard_text(AnnotationCanvas& canvas) {
    QString text;
    if (!run_quietly([&] { text = QGuiApplication::clipboard()->text(); }))
        return;
    // Blank text has to stop here: paste_text_annotation finalizes the text being typed and drops
    // the selection before it tests for blank itself.
    text = text.trimmed();
    if (!text.isEmpty())
        canvas.paste_text_annotation(text);
}

std::optional<SavedFile> save_screenshot(QWidget* parent, AnnotationCanvas& canvas, bool always_ask,
                                         const QString& window_title) {
    const settings::Record record = settings::load_settings();
    const QDir folder(QString::fromStdString(settings::get_text(record, settings::Key::save_dir)));
    const QString extension =
        "." + QString::fromStdString(settings::get_text(record, settings::Key::image_format));
    // The callback reports whether a name is already taken in the save folder; the extension is
    // passed with its dot.
    const QString name = file_name_from_pattern(
        QString::fromStdString(settings::get_text(record, settings::Key::file_name_pattern)),
        QDateTime::currentDateTime(), window_title, extension,
        [&](const QString& file) { return QFileInfo::exists(folder.filePath(file)); });
    const bool ask = always_ask || !settings::get_bool(record, settings::Key::save_without_asking);
    const QString path =
        ask ? QFileDialog::getSaveFileName(parent, "Save Screenshot", folder.filePath(name),
                                           "PNG (*.png);;JPEG (*.jpg)")
            : folder.filePath(name);
    if (path.isEmpty())
        return std::nullopt;
    // The ending of the final path decides the format, not the setting, since the user may have
    // typed another name in the dialog. "Shot.JPG" is written as JPEG; any other ending, or none,
    // gives PNG, where -1 stands for Qt's default quality.
    const QString lower = path.toLower();
    const bool jpeg = lower.endsWith(".jpg") || lower.endsWith(".jpeg");
    const FileWrite write = canvas.save_to_file(
        path, jpeg ? "JPEG" : "PNG",
        jpeg ? static_cast<int>(settings::get_int(record, settings::Key::jpeg_quality)) : -1);
    if (!write) {
        tell_save_failed(parent, path, write.error);
        return std::nullopt;
    }
    return SavedFile{path, ask};
}

std::optional<QImage> pick_image(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(
        parent, "Open Image", QString(), "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");
    if (path.isEmpty())
        return std::nullopt;
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QStringList dropped_images(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // The order matters: imageFormat opens the file to look at its content, which could block
        // on a FIFO. It does not decode the picture, so a damaged file can be listed here and
        // still fail to load later.
        if (core::is_regular_file(QFile::encodeName(path).toStdString()) &&
            !QImageReader::imageFormat(path).isEmpty())
            paths << path;
    }
    return paths;
}

ReadImage read_image_file(const QString& path) {
    // A FIFO or a device (named through the command socket, say) would block the GUI thread.
    if (std::string why; !core::is_regular_file(QFile::encodeName(path).toStdString(), &why))
        return {QImage(), QString::fromStdString(why)};
    QImageReader reader(path);
    return read_with(reader);
}

ReadImage read_clipboard_image() {
    ReadImage read;
    const QMimeData* data = nullptr;
    if (!run_quietly([&] { data = QGuiApplication::clipboard()->mimeData(); }) || !data)
        return read;
    if (data->hasImage()) {
        read.image = QGuiApplication::clipboard()->image();
        if (!read.image.isNull())
            return read;
    }
    // The first image type that decodes; the error of the last one otherwise.
    for (const QString& type : data->formats()) {
        if (!type.startsWith("image/"))
            continue;
        QByteArray bytes = data->data(type);
        // The buffer refers to `bytes` without copying them, so both must live until the reader is
        // done.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        read = read_with(reader);
        if (!read.image.isNull())
            return read;
    }
    // Reached with no error text when no image/ type was listed to try. The message is added only
    // if the clipboard claimed an image; otherwise the empty error tells the caller there was
    // none.
    if (read.error.isEmpty() && data->hasImage())
        read.error = "the image on the clipboard could not be decoded";
    return read;
}

void tell_drop_failed(const QString& path, const QString& error) {
    const QString text = "Could not load the dropped image: " + error;
    editor_log().warn("{} ({})", text.toStdString(), path.toStdString());
    run_logged(editor_log(), "Could not show the toast", [&] {
        auto* toast =
            new upload::ToastNotification(QFileInfo(path).fileName(), text, "error", 6000);
        toast->show_animated();
    });
}

void tell_saved_at_once(const QString& path) {
    const QFileInfo file(path);
    run_logged(editor_log(), "Could not show the toast", [&] {
        auto* toast = new upload::ToastNotification(
            "Saved to " + file.fileName(),
            "Open folder: " + QDir::toNativeSeparators(file.absolutePath()), "success", 6000);
        // The link is the folder, not the file: for /home/me/shots/a.png the title names a.png and
        // the click target is /home/me/shots. Native separators are for display only, as the URL
        // is built from Qt's own form of the path.
        toast->set_click_url(QUrl::fromLocalFile(file.absolutePath()).toString());
        toast->show_animated();
    });
}

} // namespace glimbrel::editor
