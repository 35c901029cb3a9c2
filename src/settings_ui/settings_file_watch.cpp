#include "settings_ui/settings_file_watch.h"

#include "core/settings.h"

#include <QFile>
#include <QFileInfo>

namespace glimbrel::settings_ui {
namespace {

constexpr int SETTLE_MS = 100;
// settings.json is a few kilobytes; a larger file is not read here.
constexpr qint64 MAX_READ = 4 << 20;

QString settings_file() {
    return QString::fromStdString(settings::settings_path().string());
}

QByteArray file_bytes() {
    // Only a plain file: opening a FIFO would block the window.
    if (!QFileInfo(settings_file()).isFile())
        return {};
    QFile file(settings_file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MAX_READ);
}

} // namespace

SettingsFileWatch::SettingsFileWatch(QObject* parent) : QObject(parent), _seen(file_bytes()) {
    _settle.setSingleShot(true);
    _settle.setInterval(SETTLE_MS);
    connect(&_settle, &QTimer::timeout, this, &SettingsFileWatch::_look);
    _watcher.addPath(QString::fromStdString(settings::user_dir().string()));
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, &_settle,
            qOverload<>(&QTimer::start));
}

void SettingsFileWatch::_look() {
    QByteArray now = file_bytes();
    if (now == _seen)
        return;
    _seen = std::move(now);
    emit changed();
}

} // namespace glimbrel::settings_ui
