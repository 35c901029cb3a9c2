#include "app/autostart.h"

#include "platform/login_start.h"
#include "widgets/resource_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace glimbrel::app {
namespace {

constexpr const char* SHIPPED_ENTRY = "glimbrel-autostart.desktop";
// The value the installer's sign-in task writes and its uninstaller removes.
constexpr const char* LIST_ENTRY = "Glimbrel";

QString entry_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/autostart/glimbrel.desktop";
}

// An Exec value for `program`: quoted as desktop entries want it, so spaces and the
// reserved characters in its path stay part of it. A backslash of the quoting is itself
// escaped in the file, so a quoted backslash takes four.
QString exec_value(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == '\\')
            quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted += QString("\\\\") + c;
        else
            quoted += c == '%' ? QString("%%") : QString(c);
    }
    return '"' + quoted + '"';
}

QByteArray shipped_entry() {
    for (const QString& path : widgets::resource_candidates(SHIPPED_ENTRY)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

AutostartChange set_in_system_list(bool on) {
    const auto failure =
        on ? platform::add_login_start(
                 LIST_ENTRY,
                 QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString())
           : platform::remove_login_start(LIST_ENTRY);
    if (failure)
        return {false, QString::fromStdString(*failure)};
    return {true,
            on ? "Glimbrel will start when you sign in." : "Glimbrel will not start at login."};
}

} // namespace

AutostartChange set_autostart(bool on) {
    if (platform::login_start_list_available())
        return set_in_system_list(on);
    const QString path = entry_path();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            return {false, "cannot remove " + path};
        return {true, "Glimbrel will not start at login."};
    }
    QString entry = QString::fromUtf8(shipped_entry());
    if (entry.isEmpty())
        return {false, QString("%1 was not found beside the program").arg(SHIPPED_ENTRY)};
    static const QRegularExpression exec("^Exec=.*$", QRegularExpression::MultilineOption);
    entry.replace(exec, "Exec=" + exec_value(QCoreApplication::applicationFilePath()));
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        return {false, "cannot write " + path + ": " + file.errorString()};
    return {true, "Glimbrel will start at login (" + path + ")."};
}

} // namespace glimbrel::app
