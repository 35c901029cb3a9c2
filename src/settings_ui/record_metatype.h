// Records (account, usage, answers) travel in queued signals.
#pragma once

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QMetaType>

// A record has no debug output. Said outright, since asking the compiler means trying every
// operator<< of QDebug with a record's implicit conversions, and on Windows one of them
// takes a system type that is only declared there, which the JSON library cannot probe.
template <>
struct QTypeTraits::has_ostream_operator<QDebug, nlohmann::ordered_json, void> : std::false_type {};

Q_DECLARE_METATYPE(nlohmann::ordered_json)
