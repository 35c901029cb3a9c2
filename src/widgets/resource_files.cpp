/*
 * Lists places to look without testing whether the file is there, so callers check each path in
 * turn; applicationDirPath() needs the application object.
 */
#include "widgets/resource_files.h"

#include "glimbrel/build_config.h"

#include <QCoreApplication>
#include <QDir>

namespace glimbrel::widgets {

QStringList resource_candidates(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + "/" + name, dir + "/resources/" + name,
            QDir::cleanPath(dir + "/" + build::DATA_FROM_BIN + "/" + name),
            QString(build::SOURCE_DIR) + "/resources/" + name};
}

} // namespace glimbrel::widgets
