// What canvas tests share: the application's fonts, a profile, picture helpers and the
// canvas log.
#pragma once

#include "editor/canvas.h"
#include "editor/guard.h"
#include "test_profile.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <QFont>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace glimbrel::test {

// "Arial" must resolve to Liberation Sans here, as it does for the application.
inline void use_annotation_fonts() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

// The colour most test annotations are drawn in.
inline const QColor BLUE(0, 0, 200);

// Whether two pixels differ by at most `tolerance` in each colour channel.
inline bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QPixmap solid_pixmap(int width, int height, const QColor& color) {
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// What most canvas tests start from: a fresh profile, the application's fonts and a black
// 400 x 300 picture. Test classes inherit it next to QObject.
struct CanvasTestBed {
    CanvasTestBed() { use_annotation_fonts(); }

    TestProfile profile;
    QPixmap black = solid_pixmap(400, 300, Qt::black);
};

// What the canvas shows on screen: its paint event drawn into an image of its size.
inline QImage painted(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Collects what the canvas logs while it lives.
class CanvasLogCapture {
  public:
    CanvasLogCapture() { editor::canvas_log().sinks().push_back(sink_); }
    ~CanvasLogCapture() {
        auto& sinks = editor::canvas_log().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    bool contains(std::string_view text) const {
        const auto lines = sink_->last_formatted();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
};

} // namespace glimbrel::test
