#include "editor/file_name_pattern.h"

#include <QRegularExpression>

namespace glimbrel::editor {
namespace {

// Window titles can be long; a file name has at most 255 bytes.
constexpr int TITLE_MAX = 80;

// Stands for a field that came out empty until the separators around it are gone. No
// control character survives into a field or the pattern, so none can be taken for it.
constexpr QChar EMPTY_FIELD(0x01);

// What Linux, Windows and macOS folders all accept, and nothing that leaves the folder.
QString safe_chars(QString text) {
    static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f/\\\\:*?\"<>|]"));
    return text.replace(unsafe, QStringLiteral("_"));
}

QString safe_name(QString name) {
    name = safe_chars(name).trimmed();
    // Windows drops trailing dots and spaces; "." and ".." name folders.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Glimbrel") : name;
}

QString title_field(const QString& title) {
    QString field = safe_chars(title).trimmed();
    while (field.startsWith(u'.'))
        field.remove(0, 1);
    if (field.size() > TITLE_MAX)
        field.truncate(field.at(TITLE_MAX - 1).isHighSurrogate() ? TITLE_MAX - 1 : TITLE_MAX);
    return field.trimmed();
}

// An empty field takes the separators before it along, or those after it at the start of
// the name, and brackets around it: "Shot {title} {date}" without a title is "Shot date".
QString without_empty_fields(QString name) {
    static const QString sep = QStringLiteral("[ _.\\-]*");
    static const QString e(EMPTY_FIELD);
    static const QString field = "(\\(" + e + "\\)|\\[" + e + "\\]|" + e + ")";
    static const QRegularExpression leading("^" + sep + field + sep);
    static const QRegularExpression inside(sep + field);
    return name.remove(leading).remove(inside);
}

struct Fields {
    const QDateTime& when;
    const QString& title;
    int counter;
};

struct Placeholder {
    const char* name;
    QString (*value)(const Fields& fields);
};

constexpr Placeholder PLACEHOLDERS[] = {
    {"date", [](const Fields& f) { return f.when.toString(QStringLiteral("yyyy-MM-dd")); }},
    {"time", [](const Fields& f) { return f.when.toString(QStringLiteral("HH.mm.ss")); }},
    {"title", [](const Fields& f) { return f.title; }},
    {"counter", [](const Fields& f) { return QString::number(f.counter); }},
};

QString value_of(const QString& name, const Fields& fields) {
    for (const Placeholder& placeholder : PLACEHOLDERS)
        if (name == QLatin1String(placeholder.name))
            return placeholder.value(fields);
    return {};
}

// The pattern with every placeholder filled in one pass, so that a title holding
// "{counter}" stays as it is.
QString filled(const QString& pattern, const QDateTime& when, const QString& title, int counter) {
    static const QRegularExpression placeholder = [] {
        QStringList names;
        for (const Placeholder& p : PLACEHOLDERS)
            names << QLatin1String(p.name);
        return QRegularExpression("\\{(" + names.join('|') + ")\\}");
    }();
    const Fields fields{when, title, counter};
    const QString source = safe_chars(pattern);
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        out += source.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString value = value_of(match.captured(1), fields);
        out += value.isEmpty() ? QString(EMPTY_FIELD) : value;
    }
    out += source.mid(last);
    return safe_name(without_empty_fields(out));
}

} // namespace

QString file_name_from_pattern(const QString& pattern, const QDateTime& when, const QString& title,
                               const QString& extension,
                               const std::function<bool(const QString&)>& taken) {
    const QString field = title_field(title);
    if (pattern.contains(QStringLiteral("{counter}")))
        for (int n = 1;; ++n)
            if (const QString name = filled(pattern, when, field, n) + extension; !taken(name))
                return name;
    const QString base = filled(pattern, when, field, 0);
    QString name = base + extension;
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
    return name;
}

} // namespace glimbrel::editor
