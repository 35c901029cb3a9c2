// Pinning pictures to the screen: a capture's where it was taken, an editor's centred on
// its canvas. Each pin is a window of its own (pin/pin_window.h); its "Open in editor" and
// saves reach the editors through the editor launcher.
#pragma once

#include "app/editor_launcher.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>
#include <string>

namespace glimbrel::pin {
class PinWindow;
}

namespace glimbrel::app {

class PinLauncher : public QObject {
    Q_OBJECT

  public:
    explicit PinLauncher(EditorLauncher& editors, QObject* parent = nullptr);

    // A capture's picture, kept as a new capture (of the window `window_title`, when it is
    // one), pinned where `area` was on the desktop (device pixels from its top-left corner);
    // without an area, over the whole desktop.
    void pin_capture(const QImage& image, const std::optional<QRect>& area,
                     const QString& window_title);
    // An editor's finished picture of its capture `capture_id`, centred on `centre`.
    void pin_from_editor(const QImage& finished, const QPoint& centre,
                         const std::string& capture_id, const QString& window_title);

  private:
    pin::PinWindow* _connected(pin::PinWindow* pin);

    EditorLauncher& _editors;
};

} // namespace glimbrel::app
