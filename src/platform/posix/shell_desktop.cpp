#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

// The freedesktop handlers (xdg-open and friends) are what Qt's desktop services call here.
namespace glimbrel::platform {
namespace {

constexpr int QUERY_TIMEOUT_MS = 3000;

// Qt reports a mail address as opened once xdg-open has started, even when the desktop has
// no mail program and xdg-open then fails: the desktop's default is asked first. Where it
// cannot be asked (no xdg-mime), xdg-open has the last word.
bool names_mail_handler() {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        return false;
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!query.waitForStarted(QUERY_TIMEOUT_MS))
        return true;
    if (!query.waitForFinished(QUERY_TIMEOUT_MS)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool open_url(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (address.scheme() == "mailto" && !names_mail_handler())
        return false;
    return QDesktopServices::openUrl(address);
}

bool open_folder(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace glimbrel::platform
