// The readers' side of the program: the library is loaded on the first reading, not at start.
#include "core/logging.h"
#include "textscan/readers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace glimbrel::textscan {
namespace {

struct Loaded {
    const Readers* readers = nullptr;
    QString error;
};

// Installed beside the program's folder; where it was built only for a program inside the
// build tree, so that an installed copy never loads code from a path another user may create.
QStringList library_candidates() {
    const QString own_folder = QCoreApplication::applicationDirPath();
    QStringList candidates{QDir::cleanPath(own_folder + "/" + READERS_FROM_BIN)};
    if ((own_folder + "/").startsWith(QStringLiteral(BUILD_TREE "/")))
        candidates << QStringLiteral(READERS_BUILD_PATH);
    return candidates;
}

Loaded load() {
    Loaded loaded;
    for (const QString& path : library_candidates()) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        if (auto entry = reinterpret_cast<ReadersEntry>(library.resolve(READERS_ENTRY))) {
            loaded.readers = entry();
            return loaded;
        }
        loaded.error = library.errorString();
    }
    if (loaded.error.isEmpty())
        loaded.error = "no " + QFileInfo(QStringLiteral(READERS_BUILD_PATH)).fileName() + " in " +
                       library_candidates().join(", ");
    log::get("glimbrel")->warn("Text and code reading unavailable: {}", loaded.error.toStdString());
    return loaded;
}

const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

// What the user is told when the library did not load.
QString unavailable(const QString& what) {
    return QString("%1 could not be loaded (%2). Reinstall Glimbrel and try again.")
        .arg(what, loaded().error);
}

} // namespace

Recognition recognize(const QImage& image, const QString& language, OcrControl* control) {
    if (const Readers* readers = loaded().readers)
        return readers->recognize(image, language, control);
    Recognition result;
    result.error = unavailable("Text recognition");
    return result;
}

std::vector<Code> read_codes(const QImage& image) {
    if (const Readers* readers = loaded().readers)
        return readers->read_codes(image);
    return {};
}

QString code_reading_unavailable() {
    return loaded().readers ? QString() : unavailable("Code reading");
}

} // namespace glimbrel::textscan
