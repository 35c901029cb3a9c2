/*
 * Runs an X server as a child process and points this process's DISPLAY at it, so that programs
 * started afterwards draw there. A compositor and a window manager can then be added as further
 * children, which inherit that DISPLAY. The destructor ends both before the server they are
 * connected to.
 */
#include "private_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

PrivateDisplay::PrivateDisplay(const QString& scratch, const QString& root, const QString& screen) {
    // Xvfb picks a free display number and writes it to descriptor 3.
    const QString number_file = scratch + "/display";
    // A number left by an earlier server would end the wait below before the new one has written
    // its own.
    QFile::remove(number_file);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The file and screen size reach the script as $0 and $1, so the shell does not split or
    // expand them. With exec, Xvfb replaces the shell and terminate() reaches it directly.
    server_.start("sh", {"-c",
                         "exec Xvfb -displayfd 3 -screen 0 \"$1\" -nolisten tcp "
                         "-noreset 3>\"$0\" 2>/dev/null",
                         number_file, screen});
    if (!server_.waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    QString number;
    while (number.isEmpty() && clock.elapsed() < 10000) {
        QThread::msleep(20);
        QFile file(number_file);
        if (file.open(QIODevice::ReadOnly))
            number = QString::fromLatin1(file.readAll()).trimmed();
    }
    // display_ stays empty on this path, so running() gives false and DISPLAY keeps its old value.
    if (number.isEmpty())
        return;
    display_ = ":" + number;
    qputenv("DISPLAY", display_.toLocal8Bit());
    QProcess::execute("xsetroot", {"-solid", root});
}

PrivateDisplay::~PrivateDisplay() {
    stop_compositor();
    if (window_manager_) {
        window_manager_->terminate();
        window_manager_->waitForFinished(5000);
    }
    server_.terminate();
    server_.waitForFinished(5000);
}

bool PrivateDisplay::start_compositor() {
    compositor_ = std::make_unique<QProcess>();
    compositor_->start("xcompmgr", {});
    return compositor_->waitForStarted(5000);
}

void PrivateDisplay::stop_compositor() {
    if (!compositor_)
        return;
    compositor_->terminate();
    compositor_->waitForFinished(5000);
    // With the pointer empty, a second stop, such as the destructor's, does nothing.
    compositor_.reset();
}

bool PrivateDisplay::start_window_manager() {
    window_manager_ = std::make_unique<QProcess>();
    window_manager_->start("openbox", {"--sm-disable"});
    if (!window_manager_->waitForStarted(5000))
        return false;
    // Managing once it has selected the root window's substructure: xprop sees its check window.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QProcess probe;
        probe.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        probe.waitForFinished(2000);
        if (probe.readAllStandardOutput().contains("window id"))
            return true;
        QThread::msleep(50);
    }
    return false;
}
