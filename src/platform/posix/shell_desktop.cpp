#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

// The freedesktop handlers (xdg-open and friends) are what Qt's desktop services call here.
namespace glimbrel::platform {
namespace {

constexpr int QUERY_TIMEOUT_MS = 3000;

} // namespace

bool open_url(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

// Qt reports a mail address as opened once xdg-open has started, even when the desktop has
// no mail program and xdg-open then fails: the desktop's default is asked. Where it cannot
// be asked (no xdg-mime, no answer in time), xdg-open has the last word.
void ask_for_mail_program(std::function<void(bool found)> done) {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        return done(false);
    auto* query = new QProcess;
    // The first of answer, failure to start and timeout decides; later ones find it decided.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto decide = [query, pending](bool found) {
        if (!*pending)
            return;
        const auto tell = std::exchange(*pending, {});
        QObject::disconnect(query, nullptr, nullptr, nullptr);
        if (query->state() != QProcess::NotRunning)
            query->kill();
        query->deleteLater();
        tell(found);
    };
    QObject::connect(query, &QProcess::finished, query,
                     [query, decide](int code, QProcess::ExitStatus status) {
                         decide(status == QProcess::NormalExit && code == 0 &&
                                !query->readAllStandardOutput().trimmed().isEmpty());
                     });
    QObject::connect(query, &QProcess::errorOccurred, query, [decide](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            decide(true);
    });
    QTimer::singleShot(QUERY_TIMEOUT_MS, query, [decide] { decide(true); });
    query->start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
}

bool open_folder(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace glimbrel::platform
