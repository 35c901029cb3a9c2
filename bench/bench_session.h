// What the benchmarks that run the real controller share: a settings profile of their own,
// waits with the event loop running and a look at the controller's editors.
#pragma once

#include "bench_desktop.h"

#include "app/glimbrel.h"
#include "editor/editor_window.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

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

// Runs the event loop for `ms`.
inline glimbrel::editor::EditorWindow* newest_editor(glimbrel::app::Glimbrel& controller) {
    for (const auto& window : controller.editors)
        if (auto* editor = qobject_cast<glimbrel::editor::EditorWindow*>(window.data()))
            return editor;
    return nullptr;
}

} // namespace bench
