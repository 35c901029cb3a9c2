// One kept capture as it is stored: the picture's file, the editor's annotations as data
// (kind, geometry, style, text) and what became of it (saved, uploaded, closed). The record is
// `<id>.json` in the captures folder; every record carries the version of its layout, so a
// later program still reads what an earlier one wrote.
#pragma once

#include <nlohmann/json.hpp>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glimbrel::recent {

// The layout written now. Readers take every version up to this one; fields a record lacks
// take their defaults.
inline constexpr int FORMAT_VERSION = 1;

// One annotation as data; `kind` is the editor's name of it ("arrow", "rect", ...).
struct Mark {
    QString kind;
    QColor color;
    int width = 0;
    QList<QPointF> points;
    QString text;
    int font_size = 24;
    int number = 0;
    bool filled = false;

    bool operator==(const Mark&) const = default;
};

// Times are milliseconds since 1970-01-01 UTC; 0 means never.
struct Capture {
    std::string id;
    std::int64_t created = 0;
    std::int64_t updated = 0;
    // When its editor was closed (or the program quit); 0 while an editor holds it.
    std::int64_t closed = 0;
    // Counts the pictures the capture has had: a crop gives it a new one.
    int picture_version = 1;
    QSize size;
    std::vector<Mark> marks;
    int next_number = 1;
    QString saved_path;
    std::int64_t saved = 0;
    QString uploaded_url;
    std::int64_t uploaded = 0;
    // The title of the window the picture was taken of, for its file name; empty when none.
    QString window_title;

    // The picture's file name in the captures folder.
    std::string picture_file() const;
    std::string record_file() const { return id + ".json"; }
    std::string thumbnail_file() const { return id + ".thumb.png"; }
};

nlohmann::ordered_json to_json(const Capture& capture);
// Nothing for a record that is not one, or that a newer layout wrote.
std::optional<Capture> capture_from_json(const nlohmann::ordered_json& json);

// A new id: the UTC time of the capture, to the millisecond, and four random hex digits.
std::string new_capture_id();

} // namespace glimbrel::recent
