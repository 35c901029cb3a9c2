// A synthetic 4K desktop full of text and windows, with 50 annotations of mixed kinds on it,
// and a median timer. Shared by the editor benchmarks.
#pragma once

#include "editor/canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

using glimbrel::editor::Annotation;

using glimbrel::editor::AnnotationCanvas;

// Sends one left-button event at an image position, as the pointer would.
inline void send(QWidget& widget, QEvent::Type type, QPointF image_pos, double zoom) {
    // Callers pass image pixels and the widget expects its own, so `zoom` must be the canvas's
    // current one: (100, 50) at 0.42 arrives as (42, 21).
    const QPointF local = image_pos * zoom;
    // Qt reports a move with no causing button but the left one still held, and a release with the
    // left button as cause but none held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, held, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event can live on the stack and its handler has
    // finished on return; a repaint it requests may still be pending.
    QApplication::sendEvent(&widget, &event);
}

// A point inside annotation `index` that picks it, the one nearest its centre on a grid.
inline QPointF inside_of(const AnnotationCanvas& canvas, int index) {
    const QRectF box = glimbrel::editor::bounding_rect(canvas.annotations[index]);
    // Stays the answer when no grid point picks the annotation, for example when others cover it
    // or the box has no width or height; the caller isn't told.
    QPointF best = box.center();
    double nearest = -1;
    for (double y = box.top(); y < box.bottom(); y += 8)
        for (double x = box.left(); x < box.right(); x += 8) {
            const QPointF p(x, y);
            const double d = QLineF(p, box.center()).length();
            // The distance test comes first, so the hit test runs only for points that would beat
            // the best so far.
            if ((nearest < 0 || d < nearest) &&
                glimbrel::editor::topmost_at(canvas.annotations, p, canvas.zoom()) == index) {
                best = p;
                nearest = d;
            }
        }
    return best;
}

// Expects roughly the default size: the window positions need more than 1400 x 900, and the noisy
// area writes pixels up to x = 1099, y = 2099.
inline QImage desktop(int width = 3840, int height = 2160) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(32, 64, 120));
    sky.setColorAt(1, QColor(120, 40, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator rng(42);
    static const char* words[] = {"editor",     "window",     "capture", "upload",
                                  "settings",   "the",        "of",      "and",
                                  "screenshot", "annotation", "42",      "server",
                                  "Ctrl+Alt+5", "file.png",   "error:",  "return"};
    for (int w = 0; w < 14; ++w) {
        // The largest offset plus the largest size still fits: 2439 + 1399 = 3838 of 3840 across,
        // 1259 + 899 = 2158 of 2160 down.
        const QRect frame(rng.bounded(width - 1400), rng.bounded(height - 900),
                          700 + rng.bounded(700), 400 + rng.bounded(500));
        // Every third window is dark; the text pen below repeats the `w % 3` test so that the text
        // contrasts with its window.
        p.fillRect(frame, w % 3 ? QColor(250, 250, 250) : QColor(30, 30, 34));
        p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 36)), QColor(60, 90, 160));
        QFont font(w % 2 ? "DejaVu Sans" : "Liberation Sans");
        font.setPixelSize(13 + w % 4);
        p.setFont(font);
        p.setPen(w % 3 ? QColor(20, 20, 20) : QColor(210, 210, 210));
        // Starts below the 36-pixel title bar; a frame 400 high gets 15 lines, at offsets 60 to
        // 368.
        for (int y = frame.top() + 60; y < frame.bottom() - 10; y += 22) {
            QString line;
            const int count = 4 + rng.bounded(14);
            for (int i = 0; i < count; ++i)
                line += QString::fromLatin1(words[rng.bounded(16)]) + ' ';
            p.drawText(frame.left() + 12 + rng.bounded(40), y, line);
        }
    }
    // A photo-like area: smooth colour with noise.
    for (int y = 1500; y < 2100; ++y)
        for (int x = 200; x < 1100; ++x)
            image.setPixel(x, y,
                           qRgb((x / 4 + rng.bounded(12)) % 256, (y / 3 + rng.bounded(12)) % 256,
                                (x + y) / 12 % 256));
    return image;
}

// Annotation BLUR_OVER_15 of `mixed_annotations` is a blur over the 15 before it; FREE_ARROW
// is an arrow with nothing on top of it.
inline constexpr int BLUR_OVER_15 = 15;
// Must index an arrow: 20 % 10 is 0, the first kind. What covers it depends on the random draws,
// so a new seed or draw order can break this.
inline constexpr int FREE_ARROW = 20;

// 50 annotations of every kind, texts among them, over a `width` x `height` picture; the
// first 15 lie in one area with the blur BLUR_OVER_15 over them.
inline std::vector<Annotation> mixed_annotations(int width, int height) {
    std::vector<Annotation> list;
    QRandomGenerator rng(7);
    const QRectF blurred(width * 0.3, height * 0.3, 1000, 600);
    // Reads the list's current size, so each pass of the loop must append exactly one annotation.
    // The first 15 start at least 100 pixels inside the blurred area, though their second points
    // can fall outside it.
    const auto point = [&] {
        if (list.size() < BLUR_OVER_15)
            return blurred.topLeft() + QPointF(rng.bounded(700) + 100, rng.bounded(400) + 100);
        return QPointF(rng.bounded(width - 200) + 100, rng.bounded(height - 200) + 100);
    };
    static const char* kinds[] = {"arrow",  "rect", "line",      "ellipse", "pen",
                                  "marker", "text", "arrowtext", "number",  "textbold"};
    const QColor colors[] = {QColor(255, 59, 48), QColor(0, 122, 255), QColor(52, 199, 89)};
    for (int i = 0; i < 50; ++i) {
        // Both points are drawn before the kind is known, blurs included; skipping a draw would
        // shift all later annotations.
        const QPointF a = point();
        const QPointF b = a + QPointF(rng.bounded(600) - 300, rng.bounded(400) - 200);
        const int w = glimbrel::editor::WIDTH_PRESETS[i % 5];
        const QColor color = colors[i % 3];
        if (i == BLUR_OVER_15) {
            list.emplace_back("blur", color, w,
                              QList<QPointF>{blurred.topLeft(), blurred.bottomRight()});
            continue;
        }
        // Takes the place of what would be an arrow, 40 % 10 being 0.
        if (i == 40) {
            list.emplace_back("blur", color, w, QList<QPointF>{a, a + QPointF(500, 300)});
            continue;
        }
        const QString kind = kinds[i % 10];
        Annotation ann(kind, color, w, {a, b});
        if (kind == "pen" || kind == "marker") {
            // Freehand kinds swap the two end points for an 80-point wave, 474 pixels long and
            // swinging 40 either way.
            ann.points.clear();
            for (int k = 0; k < 80; ++k)
                ann.points << a + QPointF(k * 6, 40 * std::sin(k / 6.0));
        } else if (kind == "text" || kind == "textbold") {
            ann.points = {a};
            ann.text = "Look here\nand here";
            ann.font_size = glimbrel::editor::text_size_for(w);
        } else if (kind == "arrowtext") {
            ann.text = "this one";
            ann.font_size = glimbrel::editor::text_size_for(w);
        } else if (kind == "number") {
            ann.points = {a};
            // Numbers fall on i = 8, 18, ... 48 and so count 1 to 5.
            ann.number = i / 10 + 1;
        } else if (kind == "rect" || kind == "ellipse") {
            // Gives both looks of each shape: rects 1, 21 and 41 and ellipses 13 and 33 are
            // filled, the others are outlines.
            ann.filled = i % 4 == 1;
        }
        list.push_back(std::move(ann));
    }
    return list;
}

// Median milliseconds of `runs` calls of `work`.
inline double median_ms(int runs, const std::function<void()>& work) {
    // `runs` must be at least 1, since the middle element is read unconditionally. State that
    // `work` changes carries over from one run to the next.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // An even count takes the upper of the two middle values: of 60 runs, the 31st smallest.
    return times[times.size() / 2];
}

} // namespace bench
