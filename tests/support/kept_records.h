// The records of recent captures as another program reads them from the captures folder.
#pragma once

#include <nlohmann/json.hpp>

#include <QFile>
#include <QString>

#include <filesystem>
#include <map>
#include <string>

namespace glimbrel::test {

// The kept records in `dir`, by capture id.
inline std::map<std::string, nlohmann::json> kept_records(const std::filesystem::path& dir) {
    std::map<std::string, nlohmann::json> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".json") {
            QFile file(QString::fromStdString(it->path().string()));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
            if (json.is_object())
                found[json.value("id", "")] = json;
        }
    return found;
}

} // namespace glimbrel::test
