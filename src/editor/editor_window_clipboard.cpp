/*
 * Moves text and images between an editor window and the clipboard, files and drag-and-drop.
 * Copying prefers the text of a selected annotation and otherwise takes the canvas image; saving
 * reads its folder, format and JPEG quality from the settings. Images picked in a dialog or
 * dropped on the window are not added to this canvas: both routes end in _open_in_new_editor.
 */
#include "editor/editor_window.h"

#include "core/settings.h"
#include "core/user_folders.h"
#include "editor/guard.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>

namespace glimbrel::editor {
namespace {

// A missing key and a value of another type both give the fallback, so a wrongly typed entry
// cannot make get() throw.
QString text_setting(const settings::Record& record, const char* key, const QString& fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : fallback;
}

int int_setting(const settings::Record& record, const char* key, int fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Local image files among dropped URLs.
QStringList dropped_images(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // imageFormat looks at the file's contents, so a text file renamed to .png is left out
        // here.
        if (!QImageReader::imageFormat(path).isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace

void EditorWindow::_copy() {
    const int index = canvas->selected_index();
    if (index >= 0 && index < static_cast<int>(canvas->annotations.size())) {
        const Annotation& ann = canvas->annotations[index];
        if (is_text_kind(ann.tool) && !ann.text.isEmpty()) {
            // A failed text copy does not return: control falls through to the image copy below.
            const bool copied = run_logged(editor_log(), "Failed to copy annotation text", [&] {
                QGuiApplication::clipboard()->setText(ann.text);
            });
            if (copied) {
                _flash_title(QString::fromUtf8("✓ Text copied! — ") + _ts, 1500);
                return;
            }
        }
    }
    // Stays false if copy_to_clipboard throws, so an exception and a false result end in the same
    // failure title.
    bool copied = false;
    run_logged(editor_log(), "copy_to_clipboard failed",
               [&] { copied = canvas->copy_to_clipboard(); });
    if (copied)
        _flash_title(QString::fromUtf8("✓ Copied! — ") + _ts, 1500);
    else
        _flash_title(QString::fromUtf8("✗ Copy failed — ") + _ts, 2000);
}

void EditorWindow::_paste_text() {
    QString text;
    if (!run_quietly([&] { text = QGuiApplication::clipboard()->text(); }))
        return;
    text = text.trimmed();
    if (!text.isEmpty())
        canvas->paste_text_annotation(text);
}

void EditorWindow::_save() {
    const settings::Record record = settings::load_settings();
    const QString folder =
        text_setting(record, "save_dir", QString::fromStdString(core::desktop_dir().string()));
    const QString extension = text_setting(record, "image_format", "png") == "jpg" ? "jpg" : "png";
    const QString name = "Glimbrel " +
                         QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss") + "." +
                         extension;
    const QString path = QFileDialog::getSaveFileName(
        this, "Save Screenshot", QDir(folder).filePath(name), "PNG (*.png);;JPEG (*.jpg)");
    if (path.isEmpty())
        return;
    // The returned path decides the format, not the filter chosen in the dialog: one ending in
    // .JPEG is written as JPEG, one without an extension as PNG. Only JPEG gets the stored
    // quality, 92 by default; PNG passes -1.
    const QString lower = path.toLower();
    const bool jpeg = lower.endsWith(".jpg") || lower.endsWith(".jpeg");
    canvas->save_to_file(path, jpeg ? "JPEG" : "PNG",
                         jpeg ? int_setting(record, "jpeg_quality", 92) : -1);
}

void EditorWindow::_add_image() {
    const QString path = QFileDialog::getOpenFileName(
        this, "Open Image", QString(), "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (!image.isNull())
        _open_in_new_editor(image);
}

void EditorWindow::_open_in_new_editor(const QImage& image) {
    // A connected listener takes over opening the image; without one this window makes and shows
    // the new editor itself, so the two ways never both run.
    if (isSignalConnected(QMetaMethod::fromSignal(&EditorWindow::open_image_requested))) {
        emit open_image_requested(image);
        return;
    }
    auto* editor = new EditorWindow(QPixmap::fromImage(image));
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// Dropped image files open as the "+ Add Image" tooltip promises: each in a new editor.
void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the drag was accepted, so this uses the same file test as
    // dropEvent.
    if (!dropped_images(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void EditorWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = dropped_images(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString& path : paths) {
        // A file can be recognised by its header and still fail to decode; it is skipped and the
        // remaining files still open.
        const QImage image(path);
        if (!image.isNull())
            _open_in_new_editor(image);
    }
}

} // namespace glimbrel::editor
