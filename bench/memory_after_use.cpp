// Resident memory as a user leaves the program, on the current display (run it on a 4K one,
// e.g. xvfb-run -s "-screen 0 3840x2160x24" build/bench_memory_after_use):
//   - the real binary idle in the tray;
//   - the real controller in this process, driven through the X server as a user drives
//     it: its global hotkey, the overlay dragged with the mouse, the editor, closed again.
//     Idle, after one region capture with its editor closed, and after 20 captures each
//     saved from the editor. Nothing here trims the heap: what is resident after a flow is
//     what the program itself kept (overlay pictures, grab buffers, the clipboard's image).
//   - a long session: the private heap (anonymous resident memory) after 10 region captures
//     with their editors opened and closed, and after `cycles` of them (default 200), which
//     should stay within half a MB: a tray program runs for weeks.
// Sizes in MB, the kept-for-a-while time of the capture included in the waits.
//   bench_memory_after_use [cycles]
#include "app/glimbrel.h"
#include "bench_program.h"
#include "bench_session.h"
#include "capture/capture_session.h"
#include "capture/region_selector.h"
#include "core/settings.h"
#include "editor/canvas.h"
#include "editor/editor_window.h"
#include "platform/heap.h"
#include "widgets/running_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace glimbrel;
using bench::wait_ms;

namespace {

bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

bool selector_shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<capture::RegionSelector*>(w) && w->isVisible())
            return true;
    return false;
}

// Hotkey, a drag over most of the screen, the editor on screen; then optionally saved, and
// closed. False when a step did not happen.
bool capture_and_close(app::Glimbrel& controller, const QString& save_to) {
    xdotool({"key", "ctrl+alt+5"});
    if (!wait_until(selector_shown))
        return false;
    wait_ms(100);
    const QSize size = QGuiApplication::primaryScreen()->size();
    xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove",
             QString::number(size.width() - 100), QString::number(size.height() - 100), "mouseup",
             "1"});
    if (!wait_until([&] { return bench::newest_editor(controller) != nullptr; }))
        return false;
    wait_ms(400);
    editor::EditorWindow* editor = bench::newest_editor(controller);
    // What the editor's save writes once its dialog has a path.
    if (!save_to.isEmpty() && !editor->canvas->save_to_file(save_to))
        return false;
    editor->close();
    return wait_until([&] { return bench::newest_editor(controller) == nullptr; });
}

// The program as started by a user, in the tray with nothing open.
double binary_idle_mb() {
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/../glimbrel", {});
    if (!program.waitForStarted(5000))
        return -1;
    wait_ms(4000);
    const double rss = bench::resident_mb(QString::number(program.processId()));
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    program.waitForFinished(2000);
    return rss;
}

} // namespace

int main(int argc, char** argv) {
    bench::OwnProfile profile;
    // As the program's start does.
    platform::tune_heap();
    QApplication application(argc, argv);
    auto record = settings::load_settings();
    record["splash_completed"] = true;
    settings::save_settings(record);
    application.setQuitOnLastWindowClosed(false);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("screen %d x %d\n", screen.width(), screen.height());
    std::printf("real binary idle in the tray: %.1f MB\n", binary_idle_mb());

    app::Glimbrel controller(&application);
    application.setProperty(widgets::CONTROLLER_PROPERTY,
                            QVariant::fromValue<QObject*>(&controller));
    const int settle = capture::CaptureSession::KEEP_AFTER_CAPTURE_MS + 1500;
    wait_ms(1500);
    const double idle = bench::resident_mb();
    if (!capture_and_close(controller, {})) {
        std::fprintf(stderr, "the first capture did not reach its editor\n");
        return 1;
    }
    wait_ms(settle);
    const double after_one = bench::resident_mb();
    for (int i = 0; i < 20; ++i)
        if (!capture_and_close(controller, profile.file_path(QString("shot%1.png").arg(i)))) {
            std::fprintf(stderr, "capture %d did not reach its editor\n", i + 2);
            return 1;
        }
    wait_ms(settle);
    const double after_twenty = bench::resident_mb();
    std::printf("controller idle %.1f MB; after one region capture, editor closed, %.1f MB "
                "(+%.1f); after 20 more captures saved from the editor %.1f MB (+%.1f)\n",
                idle, after_one, after_one - idle, after_twenty, after_twenty - idle);

    const int cycles = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    double after_ten = 0;
    for (int i = 0; i < cycles; ++i) {
        if (!capture_and_close(controller, {})) {
            std::fprintf(stderr, "long session: capture %d did not reach its editor\n", i + 1);
            return 1;
        }
        if (i == 9) {
            wait_ms(settle);
            after_ten = bench::status_mb("RssAnon");
        }
    }
    wait_ms(settle);
    const double after_all = bench::status_mb("RssAnon");
    std::printf("private heap after 10 captures with the editor closed %.2f MB, after %d %.2f MB "
                "(%+.2f)\n",
                after_ten, cycles, after_all, after_all - after_ten);
    return 0;
}
