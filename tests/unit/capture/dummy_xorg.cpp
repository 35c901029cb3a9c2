/*
 * Runs a private Xorg server and arranges its dummy outputs as the monitors a test asks for. The
 * constructor writes the configuration, forks the server, learns the display number through a
 * pipe, and then has xrandr define the modes and place the outputs. A step that fails leaves its
 * reason in `failure_` and `display_` empty, which makes running() false. The destructor stops the
 * server whether or not the layout succeeded.
 */
#include "dummy_xorg.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glimbrel::test {
namespace {

// The two ServerFlags options keep the server from taking up the machine's own input devices and
// graphics cards.
constexpr const char* CONFIG = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 128000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1440
  EndSubSection
EndSection
)";

// Writes `failure` only when the command fails or takes over 5 seconds; success leaves an earlier
// message in place.
bool xrandr(const QStringList& args, QString* failure) {
    QProcess p;
    p.start(QStringLiteral("xrandr"), args);
    if (p.waitForFinished(5000) && p.exitCode() == 0)
        return true;
    *failure = QStringLiteral("xrandr %1: %2")
                   .arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return false;
}

// A CVT mode line for the size at 60 Hz is close enough for a driver that shows nothing.
QStringList mode_line(int w, int h) {
    // Pixels per frame including blanking, times 60, in MHz. For 1920x1080 that is 2080 * 1110 *
    // 60 / 1e6, or 138.53, and the same totals of 2080 and 1110 appear in the list below.
    const double clock = (w + 160) * (h + 30) * 60 / 1e6;
    return {QStringLiteral("%1x%2").arg(w).arg(h),
            QString::number(clock, 'f', 2),
            QString::number(w),
            QString::number(w + 48),
            QString::number(w + 80),
            QString::number(w + 160),
            QString::number(h),
            QString::number(h + 3),
            QString::number(h + 8),
            QString::number(h + 30),
            "+hsync",
            "-vsync"};
}

} // namespace

DummyXorg::DummyXorg(const QString& scratch, const QList<Monitor>& monitors) {
    QDir().mkpath(scratch);
    const QString config = scratch + "/xorg.conf";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(CONFIG) < 0) {
        failure_ = "cannot write " + config;
        return;
    }
    file.close();
    int fds[2];
    if (pipe(fds) != 0) {
        failure_ = "pipe failed";
        return;
    }
    // The server gets the pipe's write end as a number on its command line. Descriptors from
    // pipe() stay open across exec, so the number is still valid there. The texts are built before
    // the fork and stay alive until exec.
    const QByteArray fd_text = QByteArray::number(fds[1]);
    const QByteArray config_path = config.toLocal8Bit();
    const QByteArray log_path = (scratch + "/xorg.log").toLocal8Bit();
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // Its banner and log lines belong in its log file, not in the test's output.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        const char* argv[] = {"Xorg",
                              "-displayfd",
                              fd_text.constData(),
                              "-noreset",
                              "-nolisten",
                              "tcp",
                              "-config",
                              config_path.constData(),
                              "-logfile",
                              log_path.constData(),
                              "-novtswitch",
                              "-sharevts",
                              nullptr};
        execvp("Xorg", const_cast<char**>(argv));
        // Reached only when exec fails. _exit() skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early closes the pipe, and the read below
    // sees its end instead of waiting out the 10 seconds.
    close(fds[1]);
    if (pid_ < 0) {
        failure_ = "fork failed";
        close(fds[0]);
        return;
    }
    pollfd ready{fds[0], POLLIN, 0};
    // Zero-filled and read one byte short, so the text always ends in a null. "5\n" gives the
    // display ":5".
    char number[16] = {};
    if (poll(&ready, 1, 10000) != 1 || read(fds[0], number, sizeof number - 1) <= 0) {
        failure_ = "Xorg did not start (see " + QString::fromLocal8Bit(log_path) + ")";
        close(fds[0]);
        return;
    }
    close(fds[0]);
    display_ = ":" + QString::fromLatin1(number).trimmed();
    // The xrandr processes started below inherit this and so reach the new server.
    qputenv("DISPLAY", display_.toLocal8Bit());

    QStringList layout;
    QStringList added;
    for (const Monitor& m : monitors) {
        const QStringList line = mode_line(m.width, m.height);
        // Monitors of equal size share one mode name, which is defined once but added to each
        // output.
        if (!added.contains(line.first())) {
            xrandr(QStringList{"--newmode"} + line, &failure_); // present already: fine
            added << line.first();
        }
        if (!xrandr({"--addmode", m.output, line.first()}, &failure_)) {
            display_.clear();
            return;
        }
        layout << "--output" << m.output << "--mode" << line.first() << "--pos"
               << QStringLiteral("%1x%2").arg(m.x).arg(m.y);
        if (m.primary)
            layout << "--primary";
    }
    if (!xrandr(layout, &failure_)) {
        display_.clear();
        return;
    }
    // Drops the message that an ignored --newmode failure may have left.
    failure_.clear();
}

DummyXorg::~DummyXorg() {
    // The guard matters: kill() with -1 would signal every process it may reach. waitpid() then
    // collects the server, so no zombie stays behind.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace glimbrel::test
