// The editor window at 3840 x 2160 on the current display (run it on a 4K one, e.g.
//   xvfb-run -s "-screen 0 3840x2160x24" build/bench_editor_window):
//   - memory: resident size of the idle program (controller built), the peak with one 4K
//     editor as opened and after marking it up (and copying it), and the resident size
//     after closing it, once without and once with the clipboard; nothing trims the heap
//     here (bench_memory_after_use measures the whole flow from the hotkey);
//   - a click on the overlay (the whole desktop) to the editor's canvas on the X server's
//     screen (its first paint flushed and a pixel of it read back), the first run apart.
// Prints medians in milliseconds and sizes in MB.
#include "editor/editor_window.h"
#include "app/glimbrel.h"
#include "bench_scene.h"
#include "bench_session.h"
#include "capture/region_selector.h"
#include "editor/canvas.h"
#include "platform/heap.h"
#include "widgets/running_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace glimbrel;
using bench::wait_ms;

namespace {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double status_mb(const char* key) {
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void reset_peak() {
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// Runs `work` when the canvas of `editor` has finished painting once.
class PaintWatch : public QObject {
  public:
    std::function<void()> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !painted ||
            !qobject_cast<editor::AnnotationCanvas*>(watched))
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        QCoreApplication::instance()->installEventFilter(this);
        std::exchange(painted, nullptr)();
        return true;
    }
};

void close_editors(app::Glimbrel& controller) {
    while (auto* editor = bench::newest_editor(controller)) {
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    wait_ms(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void set_auto_copy(bool on) {
    auto record = settings::load_settings();
    record["auto_copy_screenshot"] = on;
    settings::save_settings(record);
}

// One 4K editor opened, shown, then (when `draw_and_copy`) marked up with 50 annotations and
// copied, then closed. With the clipboard on, the program keeps serving the last image
// copied after the editor is gone, as the clipboard's owner must.
void bench_memory(app::Glimbrel& controller, bool use_clipboard) {
    set_auto_copy(use_clipboard);
    wait_ms(300);
    const double idle = status_mb("VmRSS");
    reset_peak();
    controller._open_editor(bench::desktop());
    wait_ms(500);
    const double opened = status_mb("VmHWM");
    if (auto* editor = bench::newest_editor(controller)) {
        editor->canvas->annotations = bench::mixed_annotations(3840, 2160);
        // A committed annotation more, so the backing image is rebuilt with all of them.
        editor->canvas->paste_text_annotation("Marked up");
        wait_ms(200);
        if (use_clipboard)
            editor->_copy();
        wait_ms(300);
    }
    const double marked = status_mb("VmHWM");
    close_editors(controller);
    const double closed = status_mb("VmRSS");
    std::printf("memory, clipboard %s: idle %.1f MB; peak with one 4K editor as opened %.1f MB, "
                "marked up%s %.1f MB; after closing it %.1f MB\n",
                use_clipboard ? "on" : "off", idle, opened, use_clipboard ? " and copied" : "",
                marked, closed);
}

std::vector<double> bench_release_to_editor(app::Glimbrel& controller) {
    capture::RegionSelector selector(bench::desktop());
    selector.setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&selector, &capture::RegionSelector::region_selected, &controller,
                     [&](const QImage& image) { controller._open_editor(image); });
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        selector.set_image(bench::desktop());
        selector.show();
        wait_ms(400);
        const QPoint at(500, 500);
        QMouseEvent press(QEvent::MouseButtonPress, at, selector.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(&selector, &press);
        bool shown = false;
        QElapsedTimer since_release;
        // The paint is flushed to the server right after it; reading a pixel back over the
        // same connection returns once the server has put the picture on the screen.
        watch.painted = [&] {
            QTimer::singleShot(0, [&] {
                if (const auto* editor = bench::newest_editor(controller)) {
                    const QPoint centre = editor->mapToGlobal(editor->rect().center());
                    QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1);
                }
                runs.push_back(since_release.nsecsElapsed() / 1e6);
                shown = true;
            });
        };
        QMouseEvent release(QEvent::MouseButtonRelease, at, selector.mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, {});
        since_release.start();
        QApplication::sendEvent(&selector, &release);
        QElapsedTimer guard;
        guard.start();
        while (!shown && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        close_editors(controller);
    }
    qApp->removeEventFilter(&watch);
    return runs;
}

} // namespace

int main(int argc, char** argv) {
    bench::ControllerBench session(argc, argv);
    app::Glimbrel& controller = session.controller();
    bench_memory(controller, false);
    bench_memory(controller, true);
    std::vector<double> runs = bench_release_to_editor(controller);
    if (runs.empty()) {
        std::fprintf(stderr, "no editor was painted after a click on the overlay\n");
        return 1;
    }
    const double first = runs.front();
    runs.erase(runs.begin());
    std::printf("click on the overlay to the editor on screen: first %.1f ms; then median %.1f ms "
                "(min %.1f, max %.1f, %zu runs)\n",
                first, bench::median(runs), *std::min_element(runs.begin(), runs.end()),
                *std::max_element(runs.begin(), runs.end()), runs.size());
    return 0;
}
