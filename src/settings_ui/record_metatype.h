// Records (account, usage, answers) travel in queued signals.
#pragma once

#include <nlohmann/json.hpp>

#include <QMetaType>

Q_DECLARE_METATYPE(nlohmann::ordered_json)
