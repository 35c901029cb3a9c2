/*
 * Watches and steers the program from outside by starting helper programs and reading what they
 * print. The window queries build on each other: run fetches a tool's text, visible_window_ids and
 * docked_icon pick window ids out of it, and describe turns an id into geometry. A failed query
 * comes back as empty text or an empty optional, so polling callers simply try again. The other
 * functions prepare the settings, environment and window manager that a started program meets.
 */
#include "e2e_process.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace glimbrel::test {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing tool looks like one that
    // printed nothing. The exit code is not considered.
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

Finished run_to_end(const QString& program, const QStringList& arguments, int ms,
                    const QString& working_dir) {
    QProcess process;
    process.setWorkingDirectory(working_dir);
    process.start(program, arguments);
    if (!process.waitForFinished(ms)) {
        process.kill();
        // Reaps the killed process before its QProcess goes. The result keeps the default code -1
        // and drops any output so far.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

std::optional<XWindow> describe(const QString& id) {
    const QString info = run("xwininfo", {"-id", id});
    if (!info.contains("Map State: IsViewable"))
        return std::nullopt;
    // Reads the number after a label: "Width: 640" gives 640. A label that is absent gives 0, as
    // toInt does for an empty capture.
    const auto number = [&info](const char* label) {
        const QRegularExpression re(QString(label) + R"(:\s+(-?\d+))");
        return re.match(info).captured(1).toInt();
    };
    return XWindow{id,
                   QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                         number("Width"), number("Height")),
                   info.contains("Override Redirect State: yes")};
}

QStringList visible_window_ids() {
    return run("xdotool", {"search", "--onlyvisible", "--classname", "glimbrel"})
        .split('\n', Qt::SkipEmptyParts);
}

bool overlay_shown() {
    // The rectangle spans -1 to 1920 across and -1 to 1080 down, so a window of exactly 1920 x
    // 1080 at 0, 0 does not count.
    for (const QString& id : visible_window_ids())
        if (const auto window = describe(id);
            window && window->geometry.contains(QRect(-1, -1, 1922, 1082)))
            return true;
    return false;
}

bool press_until_overlay(const QString& keys, int ms) {
    // Each round presses once and then watches for up to 700 ms. The deadline is checked only
    // after a round, so the last one may run past `ms`.
    return poll(ms, [&] {
        run("xdotool", {"key", keys});
        return poll(700, overlay_shown);
    });
}

std::optional<XWindow> docked_icon() {
    static const QRegularExpression panel("(0x[0-9a-f]+) \"panel\": \\(\"panel\" \"trayer\"\\)");
    const QString panel_id = panel.match(run("xwininfo", {"-root", "-tree"})).captured(1);
    if (panel_id.isEmpty())
        return std::nullopt;
    static const QRegularExpression icon(
        "(0x[0-9a-f]+) \"[^\"]*\": \\(\"glimbrel\" \"Glimbrel\"\\)");
    // Searches only the panel's own tree, so a window of the same class elsewhere is not taken for
    // the icon.
    const QString icon_id = icon.match(run("xwininfo", {"-id", panel_id, "-tree"})).captured(1);
    return icon_id.isEmpty() ? std::nullopt : describe(icon_id);
}

void skip_first_run_welcome() {
    auto record = settings::load_settings();
    record["splash_completed"] = true;
    settings::save_settings(record);
}

QString use_own_runtime_dir(const QString& dir) {
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    return dir;
}

void start_program(QProcess& process, const QString& binary, const QString& api_base) {
    // A copy of this process's environment, so a folder set by use_own_runtime_dir reaches the
    // program only if that call came first.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GLIMBREL_API_BASE", api_base);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(binary, {});
}

bool start_openbox(QProcess& openbox) {
    openbox.start("openbox", {});
    // The root keeps the check window's id after a window manager ends: the window itself
    // must answer, named by this openbox.
    static const QRegularExpression check("window id # (0x[0-9a-f]+)");
    return openbox.waitForStarted() && poll(10000, [] {
               const QString id =
                   check.match(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})).captured(1);
               return !id.isEmpty() &&
                      run("xprop", {"-id", id, "_NET_WM_NAME"}).contains("Openbox");
           });
}

void stop_openbox(QProcess& openbox) {
    openbox.terminate();
    if (!openbox.waitForFinished(5000))
        openbox.kill();
}

} // namespace glimbrel::test
