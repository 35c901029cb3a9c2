// Interactive frames as the user sees them, on the current X display; run it on a 4K one:
//   GLIMBREL_TEST_SCREEN=3840x2160x24 scripts/test-session.sh build/bench/bench_frames_on_screen
// (under taskset for the figures on 1 or 2 cores). Every step is a real pointer or key event
// sent through the X server (xdotool); its clock starts when the event reaches the program
// and stops when the changed pixels are read back from the server's root window:
//   - the overlay while a region is dragged out;
//   - the editor on a 4K picture with 50 annotations: picking an annotation up (its frame
//     and handles shown), moving an arrow, moving and resizing a blur with 15 annotations
//     below it, drawing out each shape, the first moves of a pen stroke and the last ones of
//     a stroke of 4 000 points, typing a text, undo and redo, zooming in and out (its first
//     frame, and the smooth picture that follows once zooming pauses), and scrolling the
//     zoomed-in picture.
// The first frame of each is its own figure; then median and spread of the others.
#include "bench_desktop.h"
#include "bench_frames.h"
#include "bench_scene.h"
#include "bench_session.h"
#include "capture/region_selector.h"
#include "editor/editor_window.h"

#include <QApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace glimbrel;
using bench::around;
using bench::HeldKeys;
using bench::input_clock;
using bench::move_to;
using bench::report;
using bench::send;
using bench::timed_settling;
using bench::timed_step;
using bench::untimed_step;
using bench::wait_ms;
using bench::xdotool;

namespace {

void bench_overlay_drag(const QImage& picture) {
    capture::RegionSelector selector(picture);
    selector.setAttribute(Qt::WA_DeleteOnClose, false);
    selector.show();
    wait_ms(600);
    const QPoint origin = selector.mapToGlobal(QPoint(300, 300));
    const QPoint end =
        selector.mapToGlobal(QPoint(selector.width() - 600, selector.height() - 500));
    untimed_step(move_to(origin) << "mousedown"
                                 << "1");
    untimed_step(move_to(end));
    // The pointer swings between two corners; the strip between them turns bright and dim.
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
        const QPoint corner = end + (i % 2 ? QPoint(0, 0) : QPoint(120, 120));
        frames.push_back(timed_step(move_to(corner), around(end + QPoint(60, -300), 4)));
    }
    untimed_step({"mouseup", "1"});
    report("overlay, dragging out a region", frames);
}

QRectF spanned(const QList<QPointF>& box) {
    return QRectF(box.first(), box.last()).normalized();
}

struct Editor {
    editor::EditorWindow window;
    editor::AnnotationCanvas& canvas;

    explicit Editor(const QImage& picture, std::vector<editor::Annotation> annotations)
        : window(QPixmap::fromImage(picture)), canvas(*window.canvas) {
        canvas.annotations = std::move(annotations);
        window.move(0, 0);
        window.show();
        wait_ms(800);
    }
    QPoint global(QPointF image_pos) const {
        return canvas.mapToGlobal((image_pos * canvas.zoom()).toPoint());
    }
};

// Moves the annotation at `grip` to and fro by `offset` image pixels; the frame is seen in
// the square of `radius` screen pixels around `watch` (image coordinates).
std::vector<double> move_annotation(Editor& editor, QPointF grip, QPointF offset, QPointF watch,
                                    int radius, int frames_wanted) {
    untimed_step(move_to(editor.global(grip)) << "mousedown"
                                              << "1");
    // Past the drag threshold first.
    untimed_step(move_to(editor.global(grip + offset / 10)));
    std::vector<double> frames;
    for (int i = 0; i < frames_wanted; ++i) {
        const QPointF to = grip + (i % 2 ? QPointF() : offset);
        frames.push_back(
            timed_step(move_to(editor.global(to)), around(editor.global(watch), radius)));
    }
    untimed_step(move_to(editor.global(grip)) << "mouseup"
                                              << "1");
    return frames;
}

// A spot with no annotation at it nor in the 700 x 300 below and right of it, where the
// picture changes most from pixel to pixel.
QPointF busy_spot_without_annotations(const QImage& picture,
                                      const editor::AnnotationCanvas& canvas) {
    QPointF best(200, 200);
    int most = -1;
    for (int y = 100; y + 400 < picture.height(); y += 97)
        for (int x = 100; x + 800 < picture.width(); x += 97) {
            const QPointF p(x, y);
            bool free = true;
            for (int dy = 0; dy <= 300 && free; dy += 50)
                for (int dx = 0; dx <= 700 && free; dx += 50)
                    free = editor::topmost_at(canvas.annotations, p + QPointF(dx, dy),
                                              canvas.zoom()) < 0;
            if (!free)
                continue;
            int changes = 0;
            for (int sy = y; sy < y + 300; sy += 5)
                for (int sx = x + 1; sx < x + 600; sx += 3)
                    changes += picture.pixel(sx, sy) != picture.pixel(sx - 1, sy);
            if (changes > most) {
                most = changes;
                best = p;
            }
        }
    return best;
}

void bench_editor(const QImage& picture) {
    Editor editor(picture, bench::mixed_annotations(picture.width(), picture.height()));
    std::printf("editor: canvas %d x %d at zoom %.2f, %zu annotations\n", editor.canvas.width(),
                editor.canvas.height(), editor.canvas.zoom(), editor.canvas.annotations.size());
    editor.canvas.set_tool(QStringLiteral("arrow"));

    const QPointF arrow_grip = bench::inside_of(editor.canvas, bench::FREE_ARROW);
    const QPointF arrow_tip = editor.canvas.annotations[bench::FREE_ARROW].points.last();
    report("editor, moving an arrow",
           move_annotation(editor, arrow_grip, QPointF(40, 30), arrow_tip, 6, 60));

    const int blur = bench::BLUR_OVER_15;
    const QRectF box = spanned(editor.canvas.annotations[blur].points);
    const QPointF blur_grip = bench::inside_of(editor.canvas, blur);
    // Over the annotations it blurs, away from the pointer.
    const QPointF blurred = box.center() + QPointF(150, 100);
    report("editor, moving a blur over 15 annotations",
           move_annotation(editor, blur_grip, QPointF(30, 0), blurred, 24, 40));

    // Undo puts the blur back where it was and redo moves it again: both paint again where
    // it was and is. Ctrl is held around each pair, so their clocks start at Z and Y.
    std::vector<double> undos;
    std::vector<double> redos;
    for (int i = 0; i < 12; ++i) {
        untimed_step(move_to(editor.global(blur_grip)) << "mousedown"
                                                       << "1");
        untimed_step(move_to(editor.global(blur_grip + QPointF(60, 40))) << "mouseup"
                                                                         << "1");
        const HeldKeys ctrl(QStringLiteral("ctrl"));
        undos.push_back(timed_step({"key", "z"}, around(editor.global(blurred), 24)));
        untimed_step({"sleep", "0.05"});
        redos.push_back(timed_step({"key", "y"}, around(editor.global(blurred), 24)));
        untimed_step({"key", "z"});
    }
    report("editor, undo (a blur moved back over 15 annotations)", undos);
    report("editor, redo", redos);

    // A press on an annotation picks it up: it leaves the backing image, its frame shows.
    const QPointF arrow_tail = editor.canvas.annotations[bench::FREE_ARROW].points.first();
    std::vector<double> picks;
    for (int i = 0; i < 20; ++i) {
        untimed_step({"key", "Escape"});
        picks.push_back(timed_step(move_to(editor.global(arrow_grip)) << "mousedown"
                                                                      << "1",
                                   around(editor.global(arrow_tail), 8)));
        untimed_step({"mouseup", "1"});
    }
    untimed_step({"key", "Escape"});
    report("editor, picking an arrow up (frame and handles shown)", picks);

    // The blur's lower right corner dragged to and fro.
    untimed_step(move_to(editor.global(blur_grip)) << "click"
                                                   << "1");
    const QPointF corner = box.bottomRight();
    report("editor, resizing a blur over 15 annotations",
           move_annotation(editor, corner, QPointF(40, 30), corner - QPointF(20, 20), 6, 40));
    untimed_step({"key", "Escape"});

    // Each shape dragged out over text from a spot where nothing is picked, its end moving
    // on at every step (so that a highlighter's path grows and a blur's cells change).
    const QPointF empty = busy_spot_without_annotations(picture, editor.canvas);
    // A box's outline is watched where its right side crosses the middle, any other shape
    // at its moving end.
    const struct {
        const char* tool;
        bool box;
    } shapes[] = {{"rect", true},  {"ellipse", true}, {"arrow", false},
                  {"line", false}, {"marker", false}, {"blur", false}};
    for (const auto& [tool, box] : shapes) {
        editor.canvas.set_tool(QString::fromLatin1(tool));
        untimed_step(move_to(editor.global(empty)) << "mousedown"
                                                   << "1");
        std::vector<double> frames;
        for (int i = 0; i < 40; ++i) {
            const QPointF to = empty + QPointF(300 + 9 * i, 200 + (i % 2) * 30);
            const QPointF watch = box ? QPointF(to.x(), (empty.y() + to.y()) / 2) : to;
            frames.push_back(
                timed_step(move_to(editor.global(to)), around(editor.global(watch), 12)));
        }
        untimed_step({"mouseup", "1"});
        untimed_step({"key", "ctrl+z"});
        report(qPrintable(QStringLiteral("editor, drawing out a %1").arg(tool)), frames);
    }

    // A text typed letter by letter, its line watched.
    editor.canvas.set_tool(QStringLiteral("text"));
    untimed_step(move_to(editor.global(empty)) << "click"
                                               << "1");
    std::vector<double> letters;
    const QRect line = QRect(editor.global(empty), QSize(900, 60)).translated(0, -10);
    for (int i = 0; i < 30; ++i)
        letters.push_back(timed_step({"type", i % 6 == 5 ? "' '" : "w"}, line));
    untimed_step({"key", "Escape"});
    untimed_step({"key", "ctrl+z"});
    report("editor, typing a text", letters);

    // Zoomed in and out again around the fit, then the zoomed-in picture scrolled.
    const QRect middle =
        around(editor.global(bench::inside_of(editor.canvas, bench::FREE_ARROW)), 40);
    // Each step is timed to its first frame and to the smooth picture that stays, as seen
    // after a pause at either zoom, with Ctrl held throughout.
    std::vector<double> zooms;
    std::vector<double> smooth;
    {
        const HeldKeys ctrl(QStringLiteral("ctrl"));
        const QStringList zoom_in{"key", "equal"};
        const QStringList zoom_out{"key", "minus"};
        const auto settled_after = [&](const QStringList& step) {
            send(step);
            wait_ms(800);
            return bench::on_screen(middle);
        };
        const QImage zoomed_in = settled_after(zoom_in);
        const QImage zoomed_out = settled_after(zoom_out);
        for (int i = 0; i < 16; ++i) {
            const bench::Settling step = i % 2 ? timed_settling(zoom_out, middle, zoomed_out)
                                               : timed_settling(zoom_in, middle, zoomed_in);
            zooms.push_back(step.first);
            smooth.push_back(step.settled);
        }
    }
    report("editor, zooming in and out: first frame", zooms);
    report("editor, zooming in and out: smooth picture on screen", smooth);
    untimed_step({"key", "ctrl+equal"});
    untimed_step({"key", "ctrl+equal"});
    untimed_step(move_to(editor.window.mapToGlobal(editor.window.rect().center())));
    std::vector<double> scrolls;
    for (int i = 0; i < 20; ++i)
        scrolls.push_back(
            timed_step({"click", i % 2 ? "4" : "5"},
                       around(editor.window.mapToGlobal(editor.window.rect().center()), 60)));
    report("editor, scrolling the zoomed-in picture", scrolls);
    untimed_step({"key", "ctrl+0"});
    editor.canvas.set_tool(QStringLiteral("arrow"));

    // Pen strokes over the picture from a spot where nothing is picked.
    editor.canvas.set_tool(QStringLiteral("pen"));
    QPointF start(300, 1400);
    while (glimbrel::editor::topmost_at(editor.canvas.annotations, start, editor.canvas.zoom()) >=
           0)
        start += QPointF(37, -23);
    const auto stroke = [&](int i) { return start + QPointF(i * 0.8, 300 * std::sin(i / 60.0)); };
    const auto pen_frames = [&](int from, int count) {
        std::vector<double> frames;
        for (int i = from; i < from + count; ++i) {
            // Far enough apart to be one pointer step each at this zoom.
            const QPointF to = stroke(i * 4);
            frames.push_back(timed_step(move_to(editor.global(to)), around(editor.global(to), 3)));
        }
        return frames;
    };
    untimed_step(move_to(editor.global(start)) << "mousedown"
                                               << "1");
    report("editor, pen: the first moves of a stroke", pen_frames(1, 60));
    untimed_step({"mouseup", "1"});
    editor.canvas.undo();

    untimed_step(move_to(editor.global(start)) << "mousedown"
                                               << "1");
    // The stroke drawn so far is laid down at once; the moves that follow are real.
    if (editor.canvas.current_ann)
        for (int i = 1; i < 3940; ++i)
            editor.canvas.current_ann->points.append(stroke(i));
    const std::vector<double> last = pen_frames(3940 / 4 + 1, 60);
    const long long points =
        editor.canvas.current_ann ? editor.canvas.current_ann->points.size() : 0;
    report("editor, pen: the last moves of a stroke", last);
    std::printf("  stroke of %lld points\n", points);
    untimed_step({"mouseup", "1"});
}

} // namespace

int main(int argc, char** argv) {
    bench::OwnProfile profile;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.installNativeEventFilter(input_clock());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("screen %d x %d\n", screen.width(), screen.height());
    const QImage picture = bench::desktop(screen.width(), screen.height());
    bench_overlay_drag(picture);
    bench_editor(picture);
    xdotool().closeWriteChannel();
    xdotool().waitForFinished(3000);
    return 0;
}
