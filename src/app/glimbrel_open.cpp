/*
 * Turns a chosen file, the clipboard or the newest saved image into a QImage and hands it to
 * _open_editor. The dialog entries only pick a path and pass it to open_image_path or
 * upload_image_path, which do the loading. A null image ends the attempt with a balloon instead of
 * an editor. The upload route also raises _auto_upload, which _open_editor consumes.
 */
#include "app/glimbrel.h"

#include "app/newest_image.h"
#include "core/user_folders.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include <filesystem>

namespace glimbrel::app {
namespace {

constexpr int BALLOON_MS = 3000;
constexpr const char* OPEN_FILTER =
    "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff);;All Files (*)";
constexpr const char* UPLOAD_FILTER =
    "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;All Files (*)";

// save_dir of a fresh settings record, "~" expanded to the home folder.
std::filesystem::path save_dir() {
    const auto record = settings::load_settings();
    const auto it = record.find("save_dir");
    // A missing or non-string save_dir falls back to the desktop folder.
    std::string dir = it != record.end() && it->is_string() ? it->get<std::string>()
                                                            : core::desktop_dir().string();
    // "~/Pictures" becomes home_dir() plus "/Pictures" and a lone "~" becomes home_dir(); "~name"
    // stays as written.
    if (dir == "~" || dir.rfind("~/", 0) == 0)
        dir = core::home_dir().string() + dir.substr(1);
    return dir;
}

QString shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

void Glimbrel::open_image() {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, "Open Image", QString(), OPEN_FILTER);
    if (!path.isEmpty())
        open_image_path(path);
}

void Glimbrel::open_image_path(const QString& path) {
    const QImage image(path);
    if (image.isNull())
        return _warn_unloadable(path);
    _open_editor(image);
    _send_usage_event("open_image", {{"source", "file"}});
}

void Glimbrel::open_from_clipboard() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        _show_balloon("Glimbrel", "No image found on the clipboard.", QSystemTrayIcon::Information,
                      BALLOON_MS);
        return;
    }
    _open_editor(image);
    _send_usage_event("open_image", {{"source", "clipboard"}});
}

void Glimbrel::open_latest_image() {
    const std::filesystem::path dir = save_dir();
    // With ec the check cannot throw: a folder that cannot be examined counts as not found, as
    // does a path that names a file.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        _show_balloon("Glimbrel", "Save directory not found:\n" + shown(dir),
                      QSystemTrayIcon::Warning, BALLOON_MS);
        return;
    }
    const auto latest = newest_image(dir);
    if (!latest) {
        _show_balloon("Glimbrel", "No image files found in:\n" + shown(dir),
                      QSystemTrayIcon::Information, BALLOON_MS);
        return;
    }
    // newest_image does not look at file contents, so its pick may still fail to decode; no older
    // file is tried then.
    const QImage image(shown(*latest));
    if (image.isNull())
        return _warn_unloadable(shown(*latest));
    _open_editor(image);
    _send_usage_event("open_image", {{"source", "latest"}});
}

void Glimbrel::upload_image() {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, "Upload Image", QString(), UPLOAD_FILTER);
    if (!path.isEmpty())
        upload_image_path(path);
}

void Glimbrel::upload_image_path(const QString& path) {
    const QImage image(path);
    if (image.isNull())
        return _warn_unloadable(path);
    // Raised before _open_editor, which reads and clears it, and only after a successful load:
    // raised earlier, a failed load would leave it set and the next editor opened would upload its
    // image.
    _auto_upload = true;
    _open_editor(image);
}

void Glimbrel::_warn_unloadable(const QString& path) {
    _show_balloon("Glimbrel", "Could not load image:\n" + path, QSystemTrayIcon::Warning,
                  BALLOON_MS);
}

} // namespace glimbrel::app
