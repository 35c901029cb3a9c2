// Opening editor windows: on a capture's picture, an image file, the clipboard's image or
// the newest image of the save folder. It keeps the list of open editors; each leaves it
// when it is destroyed.
#pragma once

#include "core/settings.h"
#include "upload/upload_result.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

namespace glimbrel::editor {
class EditorWindow;
}

namespace glimbrel::app {

class EditorLauncher : public QObject {
    Q_OBJECT

  public:
    explicit EditorLauncher(QObject* parent = nullptr);

    // Opens a new editor window on `image` (of the window titled `window_title`, when it is
    // one) with the preferences of `settings`: the image goes to the clipboard when
    // auto_copy_screenshot says so, and with `auto_upload` the editor uploads to the active
    // server of `settings` 200 ms after it opens.
    void open_editor(const QImage& image, bool auto_upload, const settings::Record& settings,
                     const QString& window_title = {});

    // The tray entries and hotkeys that open an image; each tells a failure with a balloon,
    // and those a command reaches also give it back: why nothing opened, or nothing.
    void open_image();
    QString open_from_clipboard();
    void open_latest_image();
    void upload_image();
    // The part of "Open image..." and "Upload..." after the file dialog.
    QString open_image_path(const QString& path);
    QString upload_image_path(const QString& path);

    // A recent capture in an editor: the one holding it already, else a new one.
    void open_capture(const std::string& id);
    // The capture was saved to `path` outside its editor (from its pin): the editor holding
    // it records it, or else the kept record.
    void note_saved(const std::string& id, const QString& path);
    // The capture whose editor closed last, in a new editor.
    void reopen_last_closed();
    void show_recent_captures();

    // The open editor windows.
    QList<QPointer<QWidget>> editors;

  signals:
    void balloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                 int msecs);
    // An image opened through one of the entries, with where it came from.
    void image_opened(const QString& source);
    // An upload of one of the editors ended, to the server of type `backend`.
    void upload_finished(const QString& backend, const glimbrel::upload::UploadResult& result);
    // An editor's Ctrl+P, passed on.
    void pin_requested(const QImage& finished, const QPoint& centre, const std::string& capture_id,
                       const QString& window_title);

  private:
    // Tracks, connects and shows a new editor.
    void _show(editor::EditorWindow* editor);
    // The open editor holding the capture `id`.
    editor::EditorWindow* _holding(const std::string& id) const;
    // The image of `path` in a new editor with fresh settings, or the balloon saying why it
    // did not load, and that reason.
    QString _open_file(const QString& path, bool auto_upload);
};

} // namespace glimbrel::app
