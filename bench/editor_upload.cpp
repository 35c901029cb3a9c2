// The longest stall of the GUI thread while an editor uploads a 4K capture to the service
// stand-in (run it on any display, e.g. xvfb-run build/bench_editor_upload, or with
// QT_QPA_PLATFORM=offscreen). A 1 ms timer ticks on the GUI thread from the moment the
// upload starts until its result has been shown; the widest gap between ticks (the start
// included) is the stall. Prints the median and the worst of the runs in milliseconds.
#include "bench_scene.h"
#include "editor/editor_window.h"
#include "service_stand_in.h"
#include "upload/notification.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace glimbrel;

namespace {

// The widest gap between GUI ticks from the call of `_upload` to its result.
double upload_stall_ms(editor::EditorWindow& editor) {
    QElapsedTimer clock;
    double last = 0;
    double widest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        widest = std::max(widest, now - last);
        last = now;
    });
    QEventLoop done;
    QObject::connect(&editor, &editor::EditorWindow::_upload_done, &done, &QEventLoop::quit,
                     Qt::QueuedConnection);
    ticker.start();
    clock.start();
    editor._upload();
    QTimer::singleShot(30000, &done, &QEventLoop::quit);
    done.exec();
    const double now = clock.nsecsElapsed() / 1e6;
    return std::max(widest, now - last);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir profile;
    setenv("APPDATA", QDir(profile.path()).absolutePath().toLocal8Bit().constData(), 1);
    // No session bus: the built-in server uploads signed out.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/glimbrel-bus", 1);
    QApplication application(argc, argv);
    test::ServiceStandIn service;
    setenv("GLIMBREL_API_BASE", service.base_url().c_str(), 1);

    editor::EditorWindow editor(QPixmap::fromImage(bench::desktop()));
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.canvas->annotations = bench::mixed_annotations(3840, 2160);
    editor.show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    std::vector<double> stalls;
    for (int i = 0; i < 7; ++i) {
        stalls.push_back(upload_stall_ms(editor));
        for (upload::ToastNotification* toast : upload::ToastNotification::active_toasts())
            toast->close();
    }
    std::sort(stalls.begin(), stalls.end());
    std::printf("longest GUI stall during a 4K upload: median %.1f ms, worst %.1f ms "
                "(%zu requests received)\n",
                stalls[stalls.size() / 2], stalls.back(), service.requests("/files/upload").size());
    return 0;
}
