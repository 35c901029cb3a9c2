// A picture from an SVG file, drawn at any size. Where the toolkit has no SVG module (the
// Windows build), the build renders each shipped SVG into a PNG beside it at
// PRERENDERED_SCALE times the SVG's size (`prerendered_path`), and that is drawn instead.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

namespace glimbrel::widgets {

inline constexpr int PRERENDERED_SCALE = 4;

// Where the rendering of the SVG at `svg_path` lies: the same name with ".png" added.
QString prerendered_path(const QString& svg_path);
// The file to name where the toolkit loads a picture by its name (a style sheet's url): the
// SVG itself, or its rendering where the toolkit has no SVG module.
QString drawn_path(const QString& svg_path);

class SvgPicture {
  public:
    SvgPicture();
    explicit SvgPicture(const QString& svg_path);
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    // False, and nothing to draw, when the file is missing or not a picture.
    bool load(const QString& svg_path);
    bool is_valid() const;
    QSize default_size() const;
    // Fills `target`, or the painter's whole device when `target` is empty.
    void render(QPainter& painter, const QRectF& target = {}) const;

  private:
    struct Data;
    std::unique_ptr<Data> _data;
};

} // namespace glimbrel::widgets
