// Opening an editor window on an image: kept in `editors` until destroyed, shown and
// activated; the image goes to the clipboard when auto_copy_screenshot is true, and a
// pending automatic upload starts 200 ms later.
#include "app/glimbrel.h"

#include "core/logging.h"
#include "editor/editor_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace glimbrel::app {
namespace {

constexpr int AUTO_UPLOAD_DELAY_MS = 200;

bool auto_copy_screenshot() {
    const auto record = settings::load_settings();
    const auto it = record.find("auto_copy_screenshot");
    return it == record.end() || !it->is_boolean() || it->get<bool>();
}

} // namespace

void Glimbrel::_open_editor(const QImage& image) {
    auto* editor = new editor::EditorWindow(QPixmap::fromImage(image));
    connect(editor, &editor::EditorWindow::open_image_requested, this, &Glimbrel::_open_editor);
    QPointer<QWidget> tracked(editor);
    editors.append(tracked);
    connect(editor, &QObject::destroyed, this, [this, editor] {
        editors.removeIf([editor](const QPointer<QWidget>& open) {
            return !open || open.data() == static_cast<QWidget*>(editor);
        });
    });
    editor->show();
    editor->raise();
    editor->activateWindow();

    if (auto_copy_screenshot())
        QTimer::singleShot(0, this, [image] {
            try {
                QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGB32));
            } catch (const std::exception& e) {
                log::get("glimbrel")
                    ->warn("Auto-copy screenshot to clipboard failed\n{}", log::describe(e));
            }
        });

    if (_auto_upload) {
        _auto_upload = false;
        QPointer<editor::EditorWindow> target(editor);
        QTimer::singleShot(AUTO_UPLOAD_DELAY_MS, this, [target] {
            if (target)
                target->_upload();
        });
    }
}

} // namespace glimbrel::app
