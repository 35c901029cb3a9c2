// What the benchmarks that time the real program from outside share: a profile and runtime
// folder of the run's own, and the program's resident size.
#pragma once

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

namespace bench {

// No welcome splash, no other copy's socket, the service on a closed loopback port. Made
// before the first settings call: the profile's place is fixed on first use.
class ProgramProfile {
  public:
    ProgramProfile() {
        QDir().mkpath(scratch_.path() + "/AppData");
        QDir().mkpath(scratch_.path() + "/runtime");
        chmod(QFile::encodeName(scratch_.path() + "/runtime").constData(), 0700);
        qputenv("APPDATA", (scratch_.path() + "/AppData").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (scratch_.path() + "/runtime").toLocal8Bit());
        qputenv("GLIMBREL_API_BASE", "http://127.0.0.1:9");
        auto record = glimbrel::settings::load_settings();
        record["splash_completed"] = true;
        glimbrel::settings::save_settings(record);
    }

  private:
    QTemporaryDir scratch_;
};

// A size line of /proc/PID/status in MB, or -1: VmRSS is the resident size (shared-memory
// pages it touched included), RssAnon the private heap and stacks.
inline double status_mb(const char* field, const QString& pid = QStringLiteral("self")) {
    QFile file("/proc/" + pid + "/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Ends a started program as the session would (SIGTERM, then SIGKILL), and gives the tray host
// the time to let go of its icon before the next start.
inline void end_program(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(2000);
    }
    QThread::msleep(500);
}

inline double resident_mb(const QString& pid = QStringLiteral("self")) {
    return status_mb("VmRSS", pid);
}

} // namespace bench
