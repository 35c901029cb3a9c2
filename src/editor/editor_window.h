// The window of one screenshot: a thin top bar (undo, redo, add image), the canvas in a
// scroll area and the toolbar. It binds the keyboard shortcuts (editor_keys.h), zooms with
// Ctrl and the wheel, copies, pastes, saves and opens further images (editor_files.h),
// uploads through its upload flow (upload_flow.h) and swaps its canvas for a new one after a
// crop. Destroyed when closed.
#pragma once

#include "core/settings.h"
#include "editor/canvas.h"
#include "editor/capture_keeper.h"
#include "editor/title_messages.h"
#include "editor/toolbar.h"
#include "recent/capture_store.h"
#include "textscan/secrets.h"
#include "upload/upload_result.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QDragEnterEvent;
class QDropEvent;
class QPushButton;
class QScrollArea;
class QWheelEvent;

namespace glimbrel::editor {

// Width a window gives beyond its image, room for a scroll bar.
inline constexpr int EDITOR_CHROME_WIDTH = 20;
// Share of the primary screen's available area a new window may take.
inline constexpr double EDITOR_SCREEN_SHARE = 0.92;
inline constexpr int TOP_BAR_HEIGHT = 28;

class UploadFlow;
class PictureScan;
class FoundPanel;

class EditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit EditorWindow(const QPixmap& screenshot, QWidget* parent = nullptr);
    // A picture of the window titled `window_title`, which quick save names files after.
    EditorWindow(const QPixmap& screenshot, const QString& window_title, QWidget* parent = nullptr);
    // A recent capture again, its annotations editable and the history starting there.
    explicit EditorWindow(const recent::KeptCapture& kept, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The zoom a new window opens at for an image of `image_size` on an available area of
    // `available`: fits the image into the window's largest size, never enlarges.
    static double initial_zoom(QSize image_size, QSize available);
    // The window size for that image and zoom, with `chrome_height` for the bars above and
    // below the viewport.
    static QSize initial_size(QSize image_size, QSize available, double zoom, int chrome_height);

    // Local time of creation as "HH:MM:SS"; part of every title.
    const QString _ts;
    // The canvas in force; replaced after a crop.
    AnnotationCanvas* canvas = nullptr;
    AnnotationToolbar* toolbar = nullptr;
    QScrollArea* scroll = nullptr;

    // Uploads the image as it is now to the active server of `settings`; without one, the
    // upload server dialog opens instead.
    void start_upload(const settings::Record& settings);

  public slots:
    void _copy();
    // Copies, then closes the window; stays open when the copy failed.
    void _copy_and_close();
    void _paste_text();
    // Ctrl+S saves as the settings say; the menu's "Save As..." always asks.
    void _save(bool always_ask);
    void _add_image();
    // Ctrl+P: the picture with its annotations, pinned above the other windows.
    void _pin();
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
    // Ends the text being typed, or else clears the selection.
    void _escape();
    void _try_tool(const QString& kind);
    void _reopen_last_closed();
    // Readings of the picture (picture_text.cpp): opaque boxes over every secret found as
    // one undo step, its text or its code to the clipboard. The selected rectangle-like
    // annotation, when there is one, is the area that text and codes are read from.
    void _redact();
    void _text_from_picture();
    void _read_code();
    void _on_secrets_found(const std::vector<glimbrel::textscan::Secret>& secrets);

    void _on_crop(const QPixmap& cropped);
    void _on_upload_result(const glimbrel::upload::UploadResult& result);
    void _on_zoom_level_changed(double factor);

  signals:
    // Another image to open in a new editor ("+ Add Image", dropped files): the controller
    // takes it when it opened this window; otherwise the window opens the editor itself.
    void open_image_requested(const QImage& image);
    // Ctrl+Shift+T: the capture closed last, in a new editor. The controller takes it when it
    // opened this window; otherwise the window opens the editor itself.
    void reopen_last_closed_requested();
    // The whole outcome of the upload started last, delivered on the GUI thread.
    void upload_finished(const glimbrel::upload::UploadResult& result);
    // Ctrl+P: `finished` (the picture with its annotations) to pin centred on the logical
    // point `centre`; the capture, of the window `window_title` when it is one, is kept as
    // it is now.
    void pin_requested(const QImage& finished, const QPoint& centre, const std::string& capture_id,
                       const QString& window_title);

  public:
    // The `type` of the server the upload started last went to.
    QString upload_backend() const;
    // The id of the capture in recent captures.
    const std::string& capture_id() const { return _keeper->record().id; }
    // The picture was saved elsewhere (from its pin) to `path`.
    void note_saved(const QString& path);
    PictureScan* picture_scan() const { return _scan; }
    FoundPanel* found_panel() const { return _found; }

  signals:
    // The same outcome in its first four fields, emitted as it is handled.
    void _upload_done(bool success, const QString& url, const QString& error, qint64 elapsed_ms);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void _handle_scroll_zoom(QWheelEvent* event);

    QPointer<QWidget> _upload_config_dlg;
    QPointer<QWidget> _master_settings_dlg;
    QPointer<QWidget> _shortcuts_dlg;

  private:
    EditorWindow(const QPixmap& screenshot, const recent::Capture* kept,
                 const QString& window_title, QWidget* parent);
    QWidget* _build_top_bar();
    QList<QRect> _controls_on_screen() const;
    int _chrome_height() const;
    // Builds a canvas on `image` at `zoom`, connects it and puts it into the scroll area.
    void _install_canvas(const QPixmap& image, double zoom);
    void _disconnect_canvas(AnnotationCanvas* old);
    // Brings the toolbar's tool, colour and size onto the canvas in force.
    void _apply_toolbar_state();
    // Opens `image` in another editor: the controller's when one listens.
    void _open_in_new_editor(const QImage& image);

    QWidget* _top_bar = nullptr;
    void _connect_scan();

    TitleMessages _title;
    PictureScan* _scan = nullptr;
    FoundPanel* _found = nullptr;
    // The canvas a reading started on; its boxes fit no other.
    QPointer<AnnotationCanvas> _scan_canvas;
    // The canvas "Redact" last finished on, and an upload waiting for it to finish.
    QPointer<AnnotationCanvas> _redacted_canvas;
    std::optional<settings::Record> _upload_after_redact;
    UploadFlow* _upload_flow = nullptr;
    CaptureKeeper* _keeper = nullptr;
    // Set once the window closes: a late upload result is dropped.
    bool _closed = false;
};

} // namespace glimbrel::editor
