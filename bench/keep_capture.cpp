// Recent captures at 3840 x 2160 with 50 annotations, through the controller's editors
// (run it on a 4K display, e.g. GLIMBREL_TEST_SCREEN=3840x2160x24 scripts/test-session.sh
// build/bench/bench_keep_capture):
//   - the GUI thread's time per save: the first (as the editor opens, the picture handed
//     over) apart, then a save after each edit (a nudge of one annotation, painted first as
//     on screen); and how long the writer thread then takes (the picture's PNG, the
//     thumbnail, the record, the limits), which the GUI thread does not wait for;
//   - resident memory before the first editor and after each of several editors was opened,
//     marked up, kept and closed: it must not grow from one to the next. Nothing trims the
//     heap here beyond what the program itself does.
// Prints medians in milliseconds and sizes in MB.
#include "app/glimbrel.h"
#include "bench_program.h"
#include "bench_scene.h"
#include "bench_session.h"
#include "editor/capture_keeper.h"
#include "editor/editor_window.h"
#include "recent/capture_store.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace glimbrel;
using bench::wait_ms;

namespace {

double ms_since(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Waits for the writer; the time it took.
double writer_ms() {
    QElapsedTimer timer;
    timer.start();
    recent::wait_for_writes(std::chrono::seconds(30));
    return ms_since(timer);
}

editor::EditorWindow* open_marked_up(app::Glimbrel& controller) {
    controller._open_editor(bench::desktop());
    auto* editor = bench::newest_editor(controller);
    editor->canvas->restore_annotations(bench::mixed_annotations(3840, 2160), 6);
    wait_ms(300);
    return editor;
}

void close_all(app::Glimbrel& controller) {
    while (auto* editor = bench::newest_editor(controller)) {
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    recent::wait_for_writes(std::chrono::seconds(30));
    wait_ms(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void bench_saves(app::Glimbrel& controller) {
    editor::EditorWindow* editor = open_marked_up(controller);
    // The first save of a capture, as its editor opens: the picture handed over, a keeper of
    // its own on the editor's canvas.
    editor::CaptureKeeper opening(QString{});
    QElapsedTimer first;
    first.start();
    opening.watch(editor->canvas, true);
    const double first_ms = ms_since(first);
    const double first_writer = writer_ms();
    opening.close();
    recent::wait_for_writes(std::chrono::seconds(30));

    auto* keeper = editor->findChild<editor::CaptureKeeper*>();
    std::vector<double> gui;
    std::vector<double> writer;
    for (int i = 0; i < 21; ++i) {
        editor->canvas->select(i % 50);
        editor->canvas->nudge_selected(1, 0);
        editor->canvas->repaint();
        QElapsedTimer timer;
        timer.start();
        keeper->keep_now();
        gui.push_back(ms_since(timer));
        writer.push_back(writer_ms());
    }
    std::printf("GUI thread per save: first (picture handed over) %.3f ms; after an edit median "
                "%.3f ms (max %.3f, %zu runs)\n",
                first_ms, bench::median(gui), *std::max_element(gui.begin(), gui.end()),
                gui.size());
    std::printf("writer thread: first save (picture PNG, thumbnail, record) %.0f ms; after an "
                "edit median %.0f ms\n",
                first_writer, bench::median(writer));
    close_all(controller);
}

void bench_memory(app::Glimbrel& controller) {
    wait_ms(300);
    std::printf("resident memory: idle %.1f MB", bench::resident_mb());
    for (int round = 1; round <= 12; ++round) {
        auto* editor = open_marked_up(controller);
        editor->canvas->select(3);
        editor->canvas->nudge_selected(5, 5);
        wait_ms(400); // past the moment after the change, so the edit is kept
        close_all(controller);
        std::printf("; after editor %d closed %.1f MB", round, bench::resident_mb());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    bench::ControllerBench session(argc, argv);
    app::Glimbrel& controller = session.controller();
    auto record = settings::load_settings();
    record["auto_copy_screenshot"] = false;
    settings::save_settings(record);
    bench_memory(controller);
    bench_saves(controller);
    return 0;
}
