// The clipboard as another program reads it, through xclip on the test session's display.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSignalSpy>
#include <QString>

namespace glimbrel::test {

// What xclip reads from the clipboard as `target` (a type such as "image/png", or
// "TARGETS"); empty when it read nothing. The event loop keeps running meanwhile, so this
// process can answer when it holds the clipboard.
inline QByteArray paste(const QString& target) {
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    if (!finished.wait(10000) || xclip.exitCode() != 0)
        return {};
    return xclip.readAllStandardOutput();
}

} // namespace glimbrel::test
