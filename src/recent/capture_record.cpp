/*
 * Turns a capture and its marks into a JSON record and back, and makes the ids that name a
 * capture's files. Reading is lenient: a missing or mistyped value gets a default, and a malformed
 * mark or point is dropped alone. A record is refused whole only when it is no object, its format
 * version is out of range or its id is unfit for a file name. A new field has to be added to both
 * the writing and the reading side, or it is lost when the record is written again.
 */
#include "recent/capture_record.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>

namespace glimbrel::recent {
namespace {

using Json = nlohmann::ordered_json;

// The value at `key` when it has the type of `fallback`, else `fallback`: a hand-edited or
// older record never stops the rest of it from loading.
template <typename T> T read(const Json& json, const char* key, T fallback) {
    const auto it = json.find(key);
    if (it == json.end())
        return fallback;
    // bool has to come first because it counts as an integral type too: in the next branch a JSON
    // true is no integer and would yield the fallback.
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else if constexpr (std::is_integral_v<T>) {
        // A number written with a fraction, even 3.0, is held as floating point and yields the
        // fallback.
        return it->is_number_integer() ? it->get<T>() : fallback;
    } else {
        return it->is_string() ? it->get<T>() : fallback;
    }
}

QString read_text(const Json& json, const char* key) {
    return QString::fromStdString(read<std::string>(json, key, {}));
}

Json mark_to_json(const Mark& mark) {
    Json points = Json::array();
    for (const QPointF& point : mark.points)
        points.push_back(Json::array({point.x(), point.y()}));
    // HexArgb writes nine characters, alpha first, such as #80ff0000 for half-transparent red: one
    // of the two lengths mark_from_json takes.
    return Json{{"kind", mark.kind.toStdString()},
                {"color", mark.color.name(QColor::HexArgb).toStdString()},
                {"width", mark.width},
                {"points", std::move(points)},
                {"text", mark.text.toStdString()},
                {"font_size", mark.font_size},
                {"number", mark.number},
                {"filled", mark.filled}};
}

std::optional<Mark> mark_from_json(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    Mark mark;
    mark.kind = read_text(json, "kind");
    // "#rrggbb" or "#aarrggbb" only: QColor takes forms of finer steps that the record
    // would not write back the same.
    const QString color = read_text(json, "color");
    if (color.size() == 7 || color.size() == 9)
        mark.color = QColor(color);
    if (mark.kind.isEmpty() || !mark.color.isValid())
        return std::nullopt;
    mark.width = read(json, "width", 0);
    mark.text = read_text(json, "text");
    mark.font_size = read(json, "font_size", 24);
    mark.number = read(json, "number", 0);
    mark.filled = read(json, "filled", false);
    // A malformed point is skipped and the rest close up; a mark left without points is still
    // returned.
    if (const auto points = json.find("points"); points != json.end() && points->is_array())
        for (const Json& point : *points)
            if (point.is_array() && point.size() == 2 && point[0].is_number() &&
                point[1].is_number())
                mark.points.append(QPointF(point[0].get<double>(), point[1].get<double>()));
    return mark;
}

} // namespace

// Id `a-1` at picture version 3 gives `a-1.3.png`, so raising the version names a different file.
std::string Capture::picture_file() const {
    return id + "." + std::to_string(picture_version) + ".png";
}

Json to_json(const Capture& capture) {
    Json marks = Json::array();
    for (const Mark& mark : capture.marks)
        marks.push_back(mark_to_json(mark));
    // The version written is the current one, whatever version the capture was loaded from.
    return Json{{"version", FORMAT_VERSION},
                {"id", capture.id},
                {"created", capture.created},
                {"updated", capture.updated},
                {"closed", capture.closed},
                {"picture_version", capture.picture_version},
                {"width", capture.size.width()},
                {"height", capture.size.height()},
                {"next_number", capture.next_number},
                {"saved_path", capture.saved_path.toStdString()},
                {"saved", capture.saved},
                {"uploaded_url", capture.uploaded_url.toStdString()},
                {"uploaded", capture.uploaded},
                {"window_title", capture.window_title.toStdString()},
                {"annotations", std::move(marks)}};
}

std::optional<Capture> capture_from_json(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    // A missing version reads as 0 and is refused below, as is one above FORMAT_VERSION.
    const int version = read(json, "version", 0);
    Capture capture;
    capture.id = read<std::string>(json, "id", {});
    // The id names the record's files: nothing that could point outside the folder.
    const bool plain_id =
        !capture.id.empty() && std::all_of(capture.id.begin(), capture.id.end(), [](char c) {
            // Dots and slashes fail, so `../x` is refused. The cast is needed because isalnum is
            // undefined for negative char values.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (version < 1 || version > FORMAT_VERSION || !plain_id)
        return std::nullopt;
    capture.created = read<std::int64_t>(json, "created", 0);
    // `created` has to be read before this: it stands in for a missing `updated`.
    capture.updated = read<std::int64_t>(json, "updated", capture.created);
    capture.closed = read<std::int64_t>(json, "closed", 0);
    capture.picture_version = read(json, "picture_version", 1);
    capture.size = QSize(read(json, "width", 0), read(json, "height", 0));
    capture.next_number = read(json, "next_number", 1);
    capture.saved_path = read_text(json, "saved_path");
    capture.saved = read<std::int64_t>(json, "saved", 0);
    capture.uploaded_url = read_text(json, "uploaded_url");
    capture.uploaded = read<std::int64_t>(json, "uploaded", 0);
    capture.window_title = read_text(json, "window_title");
    if (const auto marks = json.find("annotations"); marks != json.end() && marks->is_array())
        for (const Json& entry : *marks)
            if (auto mark = mark_from_json(entry))
                capture.marks.push_back(std::move(*mark));
    return capture;
}

std::string new_capture_id() {
    // UTC and fixed-width fields, largest unit first, so ids sort as plain text by time of
    // creation, down to the millisecond.
    const QString time = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz");
    // A draw from 0 to 65535 fits four hex digits, 47 becoming `002f`, and tells apart most
    // captures of the same millisecond. Digits, letters and hyphens pass the id test in
    // capture_from_json.
    const QString random =
        QString("%1").arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QChar('0'));
    return (time + "-" + random).toStdString();
}

} // namespace glimbrel::recent
