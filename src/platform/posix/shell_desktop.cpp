#include "platform/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

// The freedesktop handlers (xdg-open and friends) are what Qt's desktop services call here.
namespace glimbrel::platform {

bool open_url(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool open_folder(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace glimbrel::platform
