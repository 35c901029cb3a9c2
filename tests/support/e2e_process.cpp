#include "e2e_process.h"

#include <QProcess>
#include <QRegularExpression>

namespace glimbrel::test {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<XWindow> describe(const QString& id) {
    const QString info = run("xwininfo", {"-id", id});
    if (!info.contains("Map State: IsViewable"))
        return std::nullopt;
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
    for (const QString& id : visible_window_ids())
        if (const auto window = describe(id);
            window && window->geometry == QRect(-1, -1, 1922, 1082))
            return true;
    return false;
}

} // namespace glimbrel::test
