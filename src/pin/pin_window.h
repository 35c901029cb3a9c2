// A picture pinned to the screen: a frameless window above the others that shows it at 1:1
// (its device pixels on the screen's), where it was taken or centred where asked. Drag
// moves it, the wheel zooms about the pointer, Ctrl+wheel fades it (under a compositing
// manager), a double-click or Escape closes it; Ctrl+C copies, Ctrl+S saves as the editor
// does, and the context menu (right button or the Menu key) has Copy, Save, Open in editor
// and Close. Destroyed when closed; every pin closes when the program quits.
#pragma once

#include "pin/pinned_capture.h"
#include "recent/capture_store.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

namespace glimbrel::pin {

class PinWindow : public QWidget {
    Q_OBJECT

  public:
    // A pin of `picture` (device pixels) that belongs to the capture `capture_id` an editor
    // keeps; without an id the pin keeps its picture as a capture of its own. Either way the
    // capture is held until the pin closes. `window_title`: the window the picture shows,
    // when it is one.
    explicit PinWindow(const QImage& picture, const std::string& capture_id = {},
                       const QString& window_title = {});
    ~PinWindow() override;

    // Shows the pin with the picture's top-left pixel on the desktop's device pixel `at`.
    void show_at_device(const QPoint& at);
    // Shows the pin centred on the logical point `centre`, inside that point's screen.
    void show_centred(const QPoint& centre);

    const std::string& capture_id() const { return _capture_id; }
    double zoom() const { return _zoom; }
    double opacity() const { return _opacity; }
    // Where the picture lies, in global logical coordinates (the window without its border
    // or shadow).
    QRect picture_geometry() const;

  public slots:
    void copy();
    void save();
    void open_in_editor();

  signals:
    // "Open in editor": the capture, which the pin no longer keeps by itself.
    void editor_asked(const std::string& capture_id);
    // Saved to `path` (a capture an editor keeps records it there).
    void saved(const std::string& capture_id, const QString& path);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The picture's logical size at the zoom in force.
    QSizeF _shown_size() const;
    void _place(const QRect& picture);
    void _show();
    void _set_opacity(double opacity);
    // The zoom or opacity in the corner for a moment.
    void _flash(const QString& text);

    QImage _picture;
    std::string _capture_id;
    QString _window_title;
    std::optional<PinnedCapture> _own;
    // The capture stays kept while the pin shows it, also once its editor has closed.
    std::optional<recent::CaptureHold> _hold;
    // Border or shadow around the picture, logical pixels.
    int _margin = 1;
    bool _translucent = false;
    double _zoom = 1.0;
    double _opacity = 1.0;
    // The device-pixel ratio of the screen the pin opened on.
    double _ratio = 1.0;
    std::optional<QPoint> _drag_from;
    QString _flash_text;
    QTimer _flash_timer;
};

} // namespace glimbrel::pin
