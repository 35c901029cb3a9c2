/*
 * Gets an image from a file dialog, a path, the clipboard or the save folder and puts it in a new
 * editor window. Files go through _open_file into open_editor, while open_capture builds its
 * window from a kept record; the two routes meet in _show, where a window is tracked and its
 * signals are connected. The `editors` list is the shared state: _show appends to it, the
 * destroyed handler prunes it and _holding searches it. A load failure goes out as a balloon, and
 * the methods that return a QString also give the reason back, an empty string meaning success.
 */
#include "app/editor_launcher.h"

#include "app/newest_image.h"
#include "core/logging.h"
#include "core/settings_keys.h"
#include "core/user_folders.h"
#include "editor/editor_files.h"
#include "editor/editor_window.h"
#include "editor/image_export.h"
#include "editor/kept_capture.h"
#include "platform/heap.h"
#include "recent/capture_store.h"
#include "recent/recent_captures_window.h"
#include "support/diagnostics.h"

#include <QFileDialog>
#include <QTimer>

#include <filesystem>

namespace glimbrel::app {
namespace {

constexpr int AUTO_UPLOAD_DELAY_MS = 200;
constexpr int BALLOON_MS = 3000;
constexpr const char* OPEN_FILTER =
    "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff);;All Files (*)";
constexpr const char* UPLOAD_FILTER =
    "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;All Files (*)";

// save_dir of a fresh settings record, "~" expanded to the home folder.
std::filesystem::path save_dir() {
    std::string dir = settings::get_text(settings::load_settings(), settings::Key::save_dir);
    // rfind from position 0 is a prefix test. "~/Pictures" keeps its slash through substr(1) and
    // becomes home + "/Pictures"; a lone "~" adds nothing to home; "~name/x" is left as it stands.
    if (dir == "~" || dir.rfind("~/", 0) == 0)
        dir = core::home_dir().string() + dir.substr(1);
    return dir;
}

// The file picked in the open dialog; empty when cancelled.
QString chosen_file(const char* title, const char* filter) {
    return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

// Not only for messages: open_latest_image also passes the result on as the path to load.
QString shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

EditorLauncher::EditorLauncher(QObject* parent) : QObject(parent) {}

void EditorLauncher::open_editor(const QImage& image, bool auto_upload,
                                 const settings::Record& settings, const QString& window_title) {
    support::mark_event("editor_opens");
    auto* editor = new editor::EditorWindow(QPixmap::fromImage(image), window_title);
    _show(editor);

    // The zero timer lets the window come up first and copies once the event loop runs again. The
    // lambda holds its own QImage, since the caller's reference may be gone by then.
    if (settings::get_bool(settings, settings::Key::auto_copy_screenshot))
        QTimer::singleShot(0, this, [image] {
            // An exception must not leave a slot and pass through Qt's event loop, so a failed
            // copy ends in the log and the editor stays open.
            try {
                // RGB32 has no alpha channel, so the clipboard gets an opaque picture.
                editor::copy_image_to_clipboard(image.convertToFormat(QImage::Format_RGB32));
            } catch (const std::exception& e) {
                log::get("glimbrel")
                    ->warn("Auto-copy screenshot to clipboard failed\n{}", log::describe(e));
            }
        });

    if (auto_upload) {
        // The user can close the editor within the delay; the QPointer then reads null and the
        // upload is dropped. The settings are copied, so the upload uses the record the editor was
        // opened with.
        QPointer<editor::EditorWindow> target(editor);
        QTimer::singleShot(AUTO_UPLOAD_DELAY_MS, this, [target, settings] {
            if (target)
                target->start_upload(settings);
        });
    }
}

void EditorLauncher::_show(editor::EditorWindow* editor) {
    // The raw `editor` pointer is usable here because the editor itself is the sender. Its backend
    // is read when the upload ends, not when the window opens.
    connect(editor, &editor::EditorWindow::upload_finished, this,
            [this, editor](const upload::UploadResult& result) {
                emit upload_finished(editor->upload_backend(), result);
            });
    connect(editor, &editor::EditorWindow::open_image_requested, this,
            [this](const QImage& next) { open_editor(next, false, settings::load_settings()); });
    QPointer<QWidget> tracked(editor);
    editors.append(tracked);
    // A QPointer already reads null when its object emits destroyed, so the null test is what
    // finds the entry; it also sweeps out other dead ones. The captured pointer is only compared.
    connect(editor, &QObject::destroyed, this, [this, editor] {
        editors.removeIf([editor](const QPointer<QWidget>& open) {
            return !open || open.data() == static_cast<QWidget*>(editor);
        });
        // The editor's pictures and caches leave free pages in the heap behind, once its
        // windows are all gone.
        QTimer::singleShot(0, this, [] { platform::return_free_heap(); });
    });
    connect(editor, &editor::EditorWindow::reopen_last_closed_requested, this,
            &EditorLauncher::reopen_last_closed);
    connect(editor, &editor::EditorWindow::pin_requested, this, &EditorLauncher::pin_requested);
    // The window has to be visible before it can take the focus, and the connections above are in
    // place before the user can act in it.
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// Hidden windows are passed over: raising one would show the user nothing, so its capture is
// treated as not open. Null when no visible editor matches.
editor::EditorWindow* EditorLauncher::_holding(const std::string& id) const {
    for (const QPointer<QWidget>& open : editors)
        if (auto* editor = qobject_cast<editor::EditorWindow*>(open.data());
            editor && editor->isVisible() && editor->capture_id() == id)
            return editor;
    return nullptr;
}

void EditorLauncher::note_saved(const std::string& id, const QString& path) {
    if (editor::EditorWindow* editor = _holding(id))
        editor->note_saved(path);
    else
        editor::note_kept_capture_saved(id, path);
}

// Looks for a visible editor first, so that one capture is not edited in two windows at once.
void EditorLauncher::open_capture(const std::string& id) {
    if (editor::EditorWindow* editor = _holding(id)) {
        editor->raise();
        editor->activateWindow();
        return;
    }
    const auto kept = recent::load_capture(id);
    if (!kept) {
        emit balloon("Glimbrel", "That capture is no longer kept.", QSystemTrayIcon::Warning,
                     BALLOON_MS);
        return;
    }
    support::mark_event("editor_opens");
    // Goes to _show directly, past open_editor, so a kept capture is neither copied to the
    // clipboard nor uploaded on opening. That is why the event is marked here as well.
    _show(new editor::EditorWindow(*kept));
}

// Goes through open_capture, so a capture that is open again already is raised instead of opened
// twice.
void EditorLauncher::reopen_last_closed() {
    if (const auto last = recent::last_closed())
        open_capture(last->id);
    else
        emit balloon("Glimbrel", "No closed capture to reopen.", QSystemTrayIcon::Information,
                     BALLOON_MS);
}

void EditorLauncher::show_recent_captures() {
    recent::RecentCapturesWindow::show_window({
        .open = [this](const std::string& id) { open_capture(id); },
        .copy = editor::copy_kept_capture,
        .save = editor::save_kept_capture,
    });
}

QString EditorLauncher::_open_file(const QString& path, bool auto_upload) {
    const editor::ReadImage read = editor::read_image_file(path);
    if (read.image.isNull()) {
        // The balloon puts the reason on a line of its own, so only this copy gets a capital: "bad
        // header" shows as "Bad header." but is returned as "cannot open a.png: bad header". The
        // empty test guards the access to why[0].
        QString why = read.error;
        if (!why.isEmpty())
            why[0] = why[0].toUpper();
        emit balloon("Glimbrel", "Could not load image:\n" + path + "\n" + why + ".",
                     QSystemTrayIcon::Warning, BALLOON_MS);
        return "cannot open " + path + ": " + read.error;
    }
    open_editor(read.image, auto_upload, settings::load_settings());
    return {};
}

void EditorLauncher::open_image() {
    if (const QString path = chosen_file("Open Image", OPEN_FILTER); !path.isEmpty())
        open_image_path(path);
}

QString EditorLauncher::open_image_path(const QString& path) {
    const QString error = _open_file(path, false);
    // The signal is left to the callers of _open_file because each names its own source;
    // upload_image_path emits none.
    if (error.isEmpty())
        emit image_opened("file");
    return error;
}

QString EditorLauncher::open_from_clipboard() {
    const editor::ReadImage read = editor::read_clipboard_image();
    if (read.image.isNull()) {
        // A null image with no error means the clipboard holds no image, which is only
        // information; with an error there was one that could not be loaded, which is a warning.
        const bool none = read.error.isEmpty();
        const QString text = none ? "No image found on the clipboard."
                                  : "Could not load the clipboard image: " + read.error;
        emit balloon("Glimbrel", text,
                     none ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning, BALLOON_MS);
        return text;
    }
    open_editor(read.image, false, settings::load_settings());
    emit image_opened("clipboard");
    return {};
}

void EditorLauncher::open_latest_image() {
    const std::filesystem::path dir = save_dir();
    // With an error_code the test returns false for a missing or unreachable folder instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        emit balloon("Glimbrel", "Save directory not found:\n" + shown(dir),
                     QSystemTrayIcon::Warning, BALLOON_MS);
        return;
    }
    const auto latest = newest_image(dir);
    if (!latest) {
        emit balloon("Glimbrel", "No image files found in:\n" + shown(dir),
                     QSystemTrayIcon::Information, BALLOON_MS);
        return;
    }
    if (_open_file(shown(*latest), false).isEmpty())
        emit image_opened("latest");
}

void EditorLauncher::upload_image() {
    if (const QString path = chosen_file("Upload Image", UPLOAD_FILTER); !path.isEmpty())
        upload_image_path(path);
}

QString EditorLauncher::upload_image_path(const QString& path) {
    return _open_file(path, true);
}

} // namespace glimbrel::app
