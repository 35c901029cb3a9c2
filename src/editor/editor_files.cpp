#include "editor/editor_files.h"

#include "core/settings.h"
#include "core/settings_keys.h"
#include "editor/canvas.h"
#include "editor/guard.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace glimbrel::editor {
namespace {} // namespace

TitleMessage copy_to_clipboard(AnnotationCanvas& canvas) {
    const int index = canvas.selected_index();
    if (index >= 0 && index < static_cast<int>(canvas.annotations.size())) {
        const Annotation& ann = canvas.annotations[index];
        if (is_text_kind(ann.tool) && !ann.text.isEmpty() &&
            run_logged(editor_log(), "Failed to copy annotation text",
                       [&] { QGuiApplication::clipboard()->setText(ann.text); }))
            return TitleMessage::text_copied;
    }
    bool copied = false;
    run_logged(editor_log(), "copy_to_clipboard failed",
               [&] { copied = canvas.copy_to_clipboard(); });
    return copied ? TitleMessage::copied : TitleMessage::copy_failed;
}

void paste_clipboard_text(AnnotationCanvas& canvas) {
    QString text;
    if (!run_quietly([&] { text = QGuiApplication::clipboard()->text(); }))
        return;
    text = text.trimmed();
    if (!text.isEmpty())
        canvas.paste_text_annotation(text);
}

std::optional<QString> save_with_dialog(QWidget* parent, AnnotationCanvas& canvas) {
    const settings::Record record = settings::load_settings();
    const QString folder =
        QString::fromStdString(settings::get_text(record, settings::Key::save_dir));
    const QString extension =
        QString::fromStdString(settings::get_text(record, settings::Key::image_format));
    const QString name = "Glimbrel " +
                         QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss") + "." +
                         extension;
    const QString path = QFileDialog::getSaveFileName(
        parent, "Save Screenshot", QDir(folder).filePath(name), "PNG (*.png);;JPEG (*.jpg)");
    if (path.isEmpty())
        return std::nullopt;
    const QString lower = path.toLower();
    const bool jpeg = lower.endsWith(".jpg") || lower.endsWith(".jpeg");
    if (!canvas.save_to_file(
            path, jpeg ? "JPEG" : "PNG",
            jpeg ? static_cast<int>(settings::get_int(record, settings::Key::jpeg_quality)) : -1))
        return std::nullopt;
    return path;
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
        if (!QImageReader::imageFormat(path).isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace glimbrel::editor
