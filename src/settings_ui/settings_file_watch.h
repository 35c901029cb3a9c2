// Tells an open window when settings.json changed under it: a save of another window or
// page, of another thread, or of another process. Writes replace the file by a rename, so
// the folder is watched, and a change counts only when the file's bytes differ.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace glimbrel::settings_ui {

class SettingsFileWatch : public QObject {
    Q_OBJECT

  public:
    explicit SettingsFileWatch(QObject* parent = nullptr);

  signals:
    void changed();

  private:
    void _look();

    QFileSystemWatcher _watcher;
    // Several events of one save come as one look.
    QTimer _settle;
    QByteArray _seen;
};

} // namespace glimbrel::settings_ui
