#include "core/atomic_file.h"

#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace glimbrel::core {
namespace {

[[noreturn]] void write_failed(const QSaveFile& file, const std::filesystem::path& path, int code) {
    throw std::filesystem::filesystem_error(
        "could not write " + path.filename().string() + ": " + file.errorString().toStdString(),
        path, std::error_code(code ? code : EIO, std::generic_category()));
}

} // namespace

void write_file_atomically(const std::filesystem::path& path, const std::string& bytes,
                           bool owner_only) {
    const auto name = path.u8string();
    QSaveFile file(QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                     static_cast<qsizetype>(name.size())));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        write_failed(file, path, errno);
    if (owner_only && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        write_failed(file, path, errno);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        write_failed(file, path, errno);
    if (!file.commit())
        write_failed(file, path, errno);
}

} // namespace glimbrel::core
