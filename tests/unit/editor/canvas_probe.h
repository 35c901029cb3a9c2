// The canvas with its inner state opened up for tests, and small picture helpers.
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

class CanvasProbe : public editor::AnnotationCanvas {
  public:
    using AnnotationCanvas::AnnotationCanvas;

    using AnnotationCanvas::_active_arrowtext_idx;
    using AnnotationCanvas::_ann_bounding_rect;
    using AnnotationCanvas::_arrowtext_label_rect;
    using AnnotationCanvas::_cache_dirty;
    using AnnotationCanvas::_cache_img;
    using AnnotationCanvas::_drag_mode;
    using AnnotationCanvas::_ensure_cache;
    using AnnotationCanvas::_get_handles;
    using AnnotationCanvas::_invalidate_cache;
    using AnnotationCanvas::_next_number;
    using AnnotationCanvas::_paint_exclude_idx;
    using AnnotationCanvas::_redo_stack;
    using AnnotationCanvas::_render;
    using AnnotationCanvas::_save_undo;
    using AnnotationCanvas::_select;
    using AnnotationCanvas::_selected_idx;
    using AnnotationCanvas::_text_bounding_rect;
    using AnnotationCanvas::_text_edit;
    using AnnotationCanvas::_text_image_pos;
    using AnnotationCanvas::_undo_stack;
    using AnnotationCanvas::DragMode;

    // Appends `ann` as a committed change: one undo step, the backing image invalidated.
    void commit(editor::Annotation ann) {
        _save_undo();
        annotations.push_back(std::move(ann));
        _invalidate_cache();
    }
};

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
