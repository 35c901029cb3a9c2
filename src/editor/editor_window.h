// The window of one screenshot: a thin top bar (undo, redo, add image), the canvas in a
// scroll area and the toolbar. It binds the keyboard shortcuts, zooms with Ctrl and the
// wheel, copies, pastes, saves, opens further images, uploads on a worker thread and reports
// the outcome with toasts, the clipboard and the upload history, and swaps its canvas for a
// new one after a crop. Destroyed when closed.
//
// The class is split by concern over several files:
//   editor_window.cpp            construction, layout, size, zoom keys, title messages, crop
//   editor_window_keys.cpp       keyboard shortcuts, the event filter and wheel zoom
//   editor_window_clipboard.cpp  copy, paste, save, add image and dropped files
//   editor_window_upload.cpp     the upload worker and its result: toasts, link, nudges
//   editor_window_dialogs.cpp    the dialogs opened from the window
#pragma once

#include "editor/canvas.h"
#include "editor/toolbar.h"
#include "upload/notification.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>

class QDragEnterEvent;
class QDropEvent;
class QPushButton;
class QScrollArea;
class QWheelEvent;

namespace glimbrel::editor {

// Space the top bar and the toolbar take below the viewport, and the frame around it.
inline constexpr int EDITOR_CHROME_HEIGHT = 66;
inline constexpr int EDITOR_CHROME_WIDTH = 20;
// Share of the primary screen's available area a new window may take.
inline constexpr double EDITOR_SCREEN_SHARE = 0.92;
inline constexpr int TOP_BAR_HEIGHT = 28;
// Seconds between two sign-up nudges after successful uploads, across windows and restarts.
inline constexpr long long CTA_INTERVAL_S = 6 * 60 * 60;

class EditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit EditorWindow(const QPixmap& screenshot, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The zoom a new window opens at for an image of `image_size` on an available area of
    // `available`: fits the image into the window's largest size, never enlarges.
    static double initial_zoom(QSize image_size, QSize available);
    // The window size for that image and zoom.
    static QSize initial_size(QSize image_size, QSize available, double zoom);

    // Local time of creation as "HH:MM:SS"; part of every title.
    const QString _ts;
    // The canvas in force; replaced after a crop.
    AnnotationCanvas* canvas = nullptr;
    AnnotationToolbar* toolbar = nullptr;
    QScrollArea* scroll = nullptr;

  public slots:
    void _copy();
    void _paste_text();
    void _save();
    void _add_image();
    void _upload();
    void _open_settings();
    void _open_master_settings(int initial_page = 0);
    void _open_shortcuts();
    void _open_tutorial();
    void _zoom_fit();
    void _zoom_100();
    void _zoom_in();
    void _zoom_out();
    void _nudge(int dx, int dy);
    void _select_last();
    void _duplicate_selected();
    void _delete_selected();
    void _deselect();
    void _try_tool(const QString& kind);

    void _on_crop(const QPixmap& cropped);
    void _on_upload_result(bool success, const QString& url, const QString& error,
                           qint64 elapsed_ms);
    void _on_zoom_level_changed(double factor);

  signals:
    // Another image to open in a new editor ("+ Add Image", dropped files): the controller
    // takes it when it opened this window; otherwise the window opens the editor itself.
    void open_image_requested(const QImage& image);
    // The outcome of the upload started last, delivered on the GUI thread.
    void _upload_done(bool success, const QString& url, const QString& error, qint64 elapsed_ms);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void _handle_scroll_zoom(QWheelEvent* event);

    // Toasts of this window that its next upload result closes.
    QList<QPointer<upload::ToastNotification>> _toasts;
    // "type" of the server of the last upload started.
    QString _upload_backend_type;
    // What the last upload result said about the allowance and the suggested next step.
    std::optional<std::string> _last_upload_cta;
    nlohmann::json _last_upload_quota = nlohmann::json::object();

    QPointer<QWidget> _upload_config_dlg;
    QPointer<QWidget> _master_settings_dlg;
    QPointer<QWidget> _shortcuts_dlg;

  private:
    QWidget* _build_top_bar();
    void _bind_shortcuts();
    // Builds a canvas on `image` at `zoom`, connects it and puts it into the scroll area.
    void _install_canvas(const QPixmap& image, double zoom);
    void _disconnect_canvas(AnnotationCanvas* old);
    // Shows `message` in the title for `duration_ms`, then puts back the title before it.
    void _flash_title(const QString& message, int duration_ms);
    // Brings the toolbar's tool, colour and size onto the canvas in force.
    void _apply_toolbar_state();
    void _show_sign_up_nudge(const std::string& cta);
    void _show_limit_nudge(const std::string& cta);
    // Opens `image` in another editor: the controller's when one listens.
    void _open_in_new_editor(const QImage& image);

    // Set once the window closes: a late upload result is dropped.
    bool _closed = false;
};

} // namespace glimbrel::editor
