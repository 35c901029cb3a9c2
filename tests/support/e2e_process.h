// Looking at the real program from outside under the test session's X server: helper
// programs (xdotool, xwininfo) run to their end, and waiting for what they report.
#pragma once

#include <QDeadlineTimer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace glimbrel::test {

// Runs `program` to its end and gives its standard output; empty if it takes over 5 s.
QString run(const QString& program, const QStringList& arguments);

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

// The capture overlay covers the 1920 x 1080 desktop and a pixel more on every side.
bool overlay_shown();

} // namespace glimbrel::test
