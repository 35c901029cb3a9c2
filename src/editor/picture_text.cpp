// The editor's readings of its picture: "Redact" boxes every secret found, "Text from
// picture" and "Read Code" copy what they read. The readings run on PictureScan's worker;
// here their results become annotations, clipboard text and toasts.
#include "core/settings_keys.h"
#include "editor/editor_window.h"
#include "editor/found_panel.h"
#include "editor/picture_scan.h"
#include "textscan/ocr.h"
#include "upload/notification_presets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace glimbrel::editor {
namespace {

// The box of the selected rectangle-like annotation, else the whole picture.
QRect reading_area(const AnnotationCanvas& canvas) {
    const QRect whole = canvas.screenshot.rect();
    const int index = canvas.selected_index();
    if (index < 0 || canvas.annotations[index].family() != Family::box)
        return whole;
    return spanned_rect(canvas.annotations[index]).toAlignedRect() & whole;
}

QString first_line(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).left(80);
}

} // namespace

void copy_read_text(const QString& text) {
    if (text.trimmed().isEmpty()) {
        upload::show_upload_error(QStringLiteral("No text found in the picture"));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    (new upload::ToastNotification(QStringLiteral("Text copied"), first_line(text)))
        ->show_animated();
}

void copy_read_code(const std::vector<textscan::Code>& codes) {
    if (codes.empty()) {
        upload::show_upload_error(QStringLiteral("No QR or bar code found"));
        return;
    }
    const QString text = codes.front().text;
    QGuiApplication::clipboard()->setText(text);
    // Only web links open; anything else (Wi-Fi keys, files, scripts) is only copied.
    if (textscan::is_web_link(text))
        upload::show_cta_notification(QStringLiteral("Code copied: click to open"),
                                      first_line(text), text.trimmed());
    else
        (new upload::ToastNotification(QStringLiteral("Code copied"), first_line(text)))
            ->show_animated();
}

QString ocr_language() {
    return QString::fromStdString(
        settings::get_text(settings::load_settings_without_secrets(), settings::Key::ocr_language));
}

void EditorWindow::_connect_scan() {
    connect(_scan, &PictureScan::secrets_found, this, &EditorWindow::_on_secrets_found);
    connect(_scan, &PictureScan::text_read, this, &copy_read_text);
    connect(_scan, &PictureScan::codes_read, this, &copy_read_code);
    connect(_scan, &PictureScan::cancelled, this, [this] { _upload_after_redact.reset(); });
    connect(_scan, &PictureScan::failed, this, [this](const QString& message) {
        _upload_after_redact.reset();
        QMessageBox::warning(this, QStringLiteral("Reading the picture"), message);
    });
}

void EditorWindow::_redact() {
    _scan_canvas = canvas;
    _scan->find_secrets(canvas->screenshot.toImage(), ocr_language());
}

void EditorWindow::_on_secrets_found(const std::vector<textscan::Secret>& secrets) {
    // A crop since the start moved every box: the user starts again on the new picture.
    if (_scan_canvas != canvas) {
        _upload_after_redact.reset();
        return;
    }
    std::vector<Annotation> boxes;
    const QRect whole = canvas->screenshot.rect();
    for (const textscan::Secret& secret : secrets) {
        const QRect box = secret.box & whole;
        if (!box.isEmpty())
            boxes.emplace_back(Kind::redaction, QColor(Qt::black), DEFAULT_WIDTH,
                               QList<QPointF>{box.topLeft(), box.bottomRight() + QPoint(1, 1)});
    }
    canvas->add_annotations(std::move(boxes));
    _found->show_found(textscan::secrets_summary(secrets), int(secrets.size()));
    _redacted_canvas = canvas;
    if (auto upload = std::exchange(_upload_after_redact, std::nullopt))
        start_upload(*upload);
}

void EditorWindow::_text_from_picture() {
    const QRect area = reading_area(*canvas);
    _scan->read_text(canvas->screenshot.toImage().copy(area), ocr_language());
}

void EditorWindow::_read_code() {
    const QRect area = reading_area(*canvas);
    _scan->read_codes(canvas->screenshot.toImage().copy(area));
}

} // namespace glimbrel::editor
