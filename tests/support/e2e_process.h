// Looking at the real program from outside under the test session's X server: helper
// programs (xdotool, xwininfo) run to their end, and waiting for what they report.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace glimbrel::test {

// Runs `program` to its end and gives its standard output; empty if it takes over 5 s.
QString run(const QString& program, const QStringList& arguments);

struct Finished {
    int code = -1; // -1: it crashed or ran out of time
    QString output;
    QString error;
};

// Runs `program` in `working_dir` (empty: this one) to its end, `ms` at the most.
Finished run_to_end(const QString& program, const QStringList& arguments, int ms = 15000,
                    const QString& working_dir = {});

// Polls `probe` until it gives a value or `ms` run out.
template <typename Probe> auto poll(int ms, Probe probe) -> decltype(probe()) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (auto value = probe(); value || deadline.hasExpired())
            return value;
        QTest::qWait(50);
    }
}

struct XWindow {
    QString id;
    QRect geometry; // absolute
    bool override_redirect = false;
};

// The window `id` if it is mapped and viewable.
std::optional<XWindow> describe(const QString& id);

// Ids of the program's visible windows.
QStringList visible_window_ids();

// The capture overlay covers the 1920 x 1080 desktop and a logical pixel more on every side
// (two device pixels at scale 2).
bool overlay_shown();

// Presses `keys` with xdotool until the overlay shows or `ms` run out: until the program's
// grabs are in place the press reaches nobody.
bool press_until_overlay(const QString& keys, int ms = 20000);

// The program's icon as a mapped window inside the tray host's panel.
std::optional<XWindow> docked_icon();

// Marks the first-run welcome as done in the profile's settings, for tests of other things
// that a splash over the desktop would get in the way of.
void skip_first_run_welcome();

// Points XDG_RUNTIME_DIR at `dir`, made private (0700), so the programs a test starts meet
// no other program's command socket. Gives the folder.
QString use_own_runtime_dir(const QString& dir);

// openbox on the test session's display: true once it manages the screen.
bool start_openbox(QProcess& openbox);
// Asked to quit, openbox hands the keyboard focus back to the pointer's window; killed, it
// would leave the display with no focus at all for the tests after this one.
void stop_openbox(QProcess& openbox);

// Starts `binary` with the service base URL `api_base`, its output on the test's.
void start_program(QProcess& process, const QString& binary, const QString& api_base);

} // namespace glimbrel::test
