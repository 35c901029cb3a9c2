/*
 * Lists the language files in Tesseract's folder and picks the one to read with; the folder is
 * read anew on each call, so a language installed meanwhile is found.
 */
#include "textscan/ocr.h"

#include <QDir>

namespace glimbrel::textscan {

QString language_folder() {
    // A variable that is set but empty counts as unset.
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : prefix;
}

QStringList installed_languages() {
    QStringList languages;
    for (const QFileInfo& file :
         QDir(language_folder()).entryInfoList({QStringLiteral("*.traineddata")}, QDir::Files))
        if (file.completeBaseName() != QLatin1String("osd"))
            languages << file.completeBaseName();
    languages.sort();
    return languages;
}

QString usable_language(const QString& wanted) {
    const QStringList installed = installed_languages();
    if (installed.contains(wanted))
        return wanted;
    if (installed.contains(QLatin1String(DEFAULT_LANGUAGE)))
        return QString::fromLatin1(DEFAULT_LANGUAGE);
    // value(0) yields an empty string on an empty list, where indexing would be out of range.
    return installed.value(0);
}

} // namespace glimbrel::textscan
