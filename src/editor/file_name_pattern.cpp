#include "editor/file_name_pattern.h"

#include <QRegularExpression>

namespace glimbrel::editor {
namespace {

// What Linux, Windows and macOS folders all accept, and nothing that leaves the folder.
QString safe_name(QString name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f/\\\\:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    name = name.trimmed();
    // Windows drops trailing dots and spaces; "." and ".." name folders.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Glimbrel") : name;
}

} // namespace

QString file_name_from_pattern(const QString& pattern, const QDateTime& when, const QString& title,
                               const QString& extension,
                               const std::function<bool(const QString&)>& taken) {
    QString filled = pattern;
    filled.replace(QStringLiteral("{date}"), when.toString(QStringLiteral("yyyy-MM-dd")))
        .replace(QStringLiteral("{time}"), when.toString(QStringLiteral("HH.mm.ss")))
        .replace(QStringLiteral("{title}"), title);
    const QString counter = QStringLiteral("{counter}");
    if (filled.contains(counter))
        for (int n = 1;; ++n) {
            const QString name =
                safe_name(QString(filled).replace(counter, QString::number(n))) + extension;
            if (!taken(name))
                return name;
        }
    const QString base = safe_name(filled);
    QString name = base + extension;
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
    return name;
}

} // namespace glimbrel::editor
