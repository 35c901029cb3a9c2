// What the benchmarks that run the real controller share: a settings profile of their own,
// waits with the event loop running and a look at the controller's editors.
#pragma once

#include "bench_desktop.h"

#include "app/glimbrel.h"
#include "editor/editor_window.h"
#include "platform/heap.h"
#include "widgets/running_controller.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace bench {

// A profile of the benchmark's own, so nothing of the user's settings is read or written.
// Made before the application object, as the program's settings are read early.
class OwnProfile {
  public:
    OwnProfile() {
        setenv("APPDATA", QDir(dir_.path()).absolutePath().toLocal8Bit().constData(), 1);
    }
    QString file_path(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// The controller on its application object in a profile of its own, as the program's start
// builds them; prints the screen's size.
class ControllerBench {
  public:
    ControllerBench(int& argc, char** argv) : _application(argc, argv), _controller(&_application) {
        _application.setQuitOnLastWindowClosed(false);
        _application.setProperty(glimbrel::widgets::CONTROLLER_PROPERTY,
                                 QVariant::fromValue<QObject*>(&_controller));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        std::printf("screen %d x %d\n", screen.width(), screen.height());
    }
    glimbrel::app::Glimbrel& controller() { return _controller; }

  private:
    OwnProfile _profile;
    // As the program's start does, before the first large allocation.
    bool _heap_tuned = (glimbrel::platform::tune_heap(), true);
    QApplication _application;
    glimbrel::app::Glimbrel _controller;
};

// The newest of the controller's editors, or null.
inline glimbrel::editor::EditorWindow* newest_editor(glimbrel::app::Glimbrel& controller) {
    for (const auto& window : controller.editors)
        if (auto* editor = qobject_cast<glimbrel::editor::EditorWindow*>(window.data()))
            return editor;
    return nullptr;
}

} // namespace bench
