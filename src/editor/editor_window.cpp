/*
 * Runs the editor window for one picture, from building its widgets to handing the capture over
 * when it closes. The constructor sets up the bars and the scroll area, installs the canvas, and
 * then attaches the keeper, the shortcuts and an application-wide event filter. Commands from
 * keys, toolbar and top bar end in the same methods, which act on whatever canvas is in force,
 * because a crop replaces that canvas. Uploads may first pass through redaction and a question,
 * and their result comes back by signal. The _closed flag is shared by the event filter, the
 * upload result and the destructor, and tells them that the window is finished.
 */
#include "editor/editor_window.h"

#include "core/settings_keys.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_files.h"
#include "editor/editor_keys.h"
#include "editor/found_panel.h"
#include "editor/guard.h"
#include "editor/kept_capture.h"
#include "editor/picture_scan.h"
#include "editor/tip_button.h"
#include "editor/upload_flow.h"
#include "upload/notification.h"
#include "widgets/app_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace glimbrel::editor {
namespace {

// The %1 is the font size in pixels, filled in by top_button.
constexpr const char* TOP_BUTTON_STYLE =
    "QPushButton { background: transparent; color: #999; border: none;"
    " font-family: 'Segoe UI'; font-size: %1px; padding: 2px 6px; border-radius: 3px; }"
    "QPushButton:hover { background: #3a3a3a; color: #ddd; }"
    "QPushButton:pressed { background: #444; }";

constexpr const char* SCROLL_STYLE =
    "QScrollArea { border: none; background: #1e1e1e; }"
    "QScrollArea > QWidget > QWidget { background: #1e1e1e; }"
    "QScrollBar:vertical { width: 10px; background: #2a2a2a; margin: 0; }"
    "QScrollBar:horizontal { height: 10px; background: #2a2a2a; margin: 0; }"
    "QScrollBar::handle:vertical { background: #555; border-radius: 5px; min-height: 20px; }"
    "QScrollBar::handle:horizontal { background: #555; border-radius: 5px; min-width: 20px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

// Falls back to a fixed size when there is no primary screen, so the zoom and size calculations
// still have room to work with.
QSize available_area() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1920, 1040);
}

// Glyph-only buttons: the floating tooltip names them, as on the toolbar.
TipButton* top_button(const QString& text, int font_px, const QString& label,
                      const QString& shortcut, const QString& description, QWidget* parent) {
    auto* button = new TipButton(text, parent);
    button->setStyleSheet(QString(TOP_BUTTON_STYLE).arg(font_px));
    button->set_custom_tooltip(label, shortcut, description);
    // Without keyboard focus of its own, a clicked button leaves the focus where it was, for
    // instance in a text entry on the canvas.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The zoom at which `image` fits into `room`, never above 1.
double fitting_zoom(QSize image, QSize room) {
    // The smaller ratio wins so that both sides fit. An empty image counts as 1 pixel a side,
    // which avoids a division by zero and yields a zoom of 1 in any room of at least 1 by 1.
    return std::min({static_cast<double>(room.width()) / std::max(image.width(), 1),
                     static_cast<double>(room.height()) / std::max(image.height(), 1), 1.0});
}

} // namespace

// With 1920x1040 available, the room is 1766 by 956 - 46 = 910. A 3840x2160 image gives ratios of
// about 0.460 and 0.421, so it opens at about 0.421, limited by its height.
double EditorWindow::initial_zoom(QSize image_size, QSize available) {
    const int max_w = static_cast<int>(EDITOR_SCREEN_SHARE * available.width());
    const int max_h = static_cast<int>(EDITOR_SCREEN_SHARE * available.height()) - 46;
    return fitting_zoom(image_size, QSize(max_w, max_h));
}

// Uses the same limits as initial_zoom, so keep the two in step. An 800x600 image at zoom 1 with
// 100 of chrome gives 820x700 on a large screen. The chrome is added to the limit as well, so the
// bars do not eat into the image's share.
QSize EditorWindow::initial_size(QSize image_size, QSize available, double zoom,
                                 int chrome_height) {
    const int max_w = static_cast<int>(EDITOR_SCREEN_SHARE * available.width());
    const int max_h = static_cast<int>(EDITOR_SCREEN_SHARE * available.height()) - 46;
    return {std::min(static_cast<int>(image_size.width() * zoom) + EDITOR_CHROME_WIDTH,
                     max_w + EDITOR_CHROME_WIDTH),
            std::min(static_cast<int>(image_size.height() * zoom) + chrome_height,
                     max_h + chrome_height)};
}

// What the bars around the scroll area take of the window's height, as the layout gives it.
int EditorWindow::_chrome_height() const {
    // Sums size hints rather than actual heights, so it already works in the constructor, before
    // the window has been shown and laid out. It needs the central widget and its layout to be in
    // place. Margins are not counted.
    const QLayout* layout = centralWidget()->layout();
    int height = 0;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayoutItem* item = layout->itemAt(i); item->widget() != scroll)
            height += item->sizeHint().height() + layout->spacing();
    return height;
}

EditorWindow::EditorWindow(const QPixmap& screenshot, QWidget* parent)
    : EditorWindow(screenshot, nullptr, {}, parent) {}

EditorWindow::EditorWindow(const QPixmap& screenshot, const QString& window_title, QWidget* parent)
    : EditorWindow(screenshot, nullptr, window_title, parent) {}

// The kept picture becomes the screenshot, and the record adds its marks on top, so they stay
// separate from the pixels.
EditorWindow::EditorWindow(const recent::KeptCapture& kept, QWidget* parent)
    : EditorWindow(QPixmap::fromImage(kept.picture), &kept.record, {}, parent) {}

// The other constructors all end here; a null `kept` means a fresh picture. _ts is declared before
// _title in the class and is therefore initialised first, which _title relies on when it receives
// it.
EditorWindow::EditorWindow(const QPixmap& screenshot, const recent::Capture* kept,
                           const QString& window_title, QWidget* parent)
    : QMainWindow(parent), _ts(QDateTime::currentDateTime().toString("HH:mm:ss")),
      _title(*this, _ts), _scan(new PictureScan(this, this)), _upload_flow(new UploadFlow(this)) {
    setWindowTitle("Glimbrel " + _ts);
    // Closing deletes the window, so editors created with new and no parent need no other owner.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setStyleSheet("QMainWindow { background: #1e1e1e; }");
    setWindowIcon(widgets::get_app_icon());

    // One reading of the screen serves both the zoom here and the window size at the end, so the
    // two agree.
    const QSize available = available_area();
    const double zoom = initial_zoom(screenshot.size(), available);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // Margins stay at zero because _chrome_height does not count them; adding some here would make
    // the opening size too small.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _top_bar = _build_top_bar();
    layout->addWidget(_top_bar);

    scroll = new QScrollArea(central);
    // The canvas keeps its own size, so zooming changes its extent and brings up scroll bars
    // instead of stretching it to the viewport.
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(SCROLL_STYLE);
    layout->addWidget(scroll, 1);

    toolbar = new AnnotationToolbar(central);
    layout->addWidget(toolbar);
    setCentralWidget(central);

    // Wrapped in a lambda to pass true, which asks for a file name. Ctrl+S calls the same method
    // with false.
    connect(toolbar, &AnnotationToolbar::save_clicked, this, [this] { _save(true); });
    connect(toolbar, &AnnotationToolbar::upload_clicked, this, &EditorWindow::_upload);
    connect(toolbar, &AnnotationToolbar::copy_clicked, this, &EditorWindow::_copy);
    connect(toolbar, &AnnotationToolbar::settings_clicked, this, &EditorWindow::_open_settings);
    connect(toolbar, &AnnotationToolbar::master_settings_clicked, this,
            [this] { _open_master_settings(0); });
    connect(toolbar, &AnnotationToolbar::tutorial_clicked, this, &EditorWindow::_open_tutorial);
    connect(toolbar, &AnnotationToolbar::shortcuts_clicked, this, &EditorWindow::_open_shortcuts);
    _connect_scan();
    connect(_upload_flow, &UploadFlow::finished, this, &EditorWindow::upload_finished);
    // The window listens to its own signal, so outside listeners and the window's handler receive
    // the same result.
    connect(this, &EditorWindow::upload_finished, this, &EditorWindow::_on_upload_result);

    // Needs the toolbar and the scroll area, which it connects to and fills, so it comes after
    // both.
    _install_canvas(screenshot, zoom);
    // Marks go back onto the canvas before the keeper starts watching it. The flag passed to watch
    // is false for a restored capture and true for a fresh one.
    if (kept)
        canvas->restore_annotations(from_marks(kept->marks), kept->next_number);
    _keeper = kept ? new CaptureKeeper(*kept, this) : new CaptureKeeper(window_title, this);
    _keeper->watch(canvas, !kept);
    bind_shortcuts(*this);
    upload::keep_toasts_clear(this, [this] { return _controls_on_screen(); });
    // Installed on the application because key events go to whichever child has the focus, not to
    // the window first.
    qApp->installEventFilter(this);

    // Comes after the bars are built, since _chrome_height reads their size hints from the layout.
    resize(initial_size(screenshot.size(), available, zoom, _chrome_height()));
    toolbar->set_zoom_level(zoom);
}

EditorWindow::~EditorWindow() {
    // Destroyed without a close: the capture is kept all the same.
    if (!_closed)
        run_quietly([&] { _keeper->close(); });
    // After a normal close the filter is already gone, and removing it a second time does nothing.
    run_quietly([&] { qApp->removeEventFilter(this); });
}

// Runs before the canvas exists. The undo and redo handlers therefore look up `canvas` when
// clicked, which also makes them follow the new canvas after a crop.
QWidget* EditorWindow::_build_top_bar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(TOP_BAR_HEIGHT);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet("background: #252525;");
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);

    auto* undo = top_button(QString::fromUtf8("↶"), 14, "Undo", "Ctrl+Z", {}, bar);
    undo->setFixedSize(26, 22);
    connect(undo, &QPushButton::clicked, this, [this] { canvas->undo(); });
    auto* redo = top_button(QString::fromUtf8("↷"), 14, "Redo", "Ctrl+Y", {}, bar);
    redo->setFixedSize(26, 22);
    connect(redo, &QPushButton::clicked, this, [this] { canvas->redo(); });
    auto* add = top_button("+ Add Image", 12, "Add Image", {},
                           "Open another image in a new editor, or drop image files here", bar);
    connect(add, &QPushButton::clicked, this, &EditorWindow::_add_image);
    auto* pin = top_button("Pin", 12, "Pin to screen", "Ctrl+P",
                           "Keep the picture above the other windows", bar);
    connect(pin, &QPushButton::clicked, this, &EditorWindow::_pin);

    layout->addWidget(undo);
    layout->addWidget(redo);
    layout->addSpacing(8);
    layout->addWidget(add);
    layout->addWidget(pin);
    // Readings of the picture, up here so that the toolbar keeps its width.
    struct Reading {
        const char* label;
        const char* shortcut;
        const char* description;
        void (EditorWindow::*run)();
    };
    // One row per button: the label doubles as tooltip title, and the member pointer is connected
    // directly as the slot. A new reading needs just a row here, plus its key in bind_shortcuts.
    static constexpr Reading READINGS[] = {
        {"Redact", "Shift+R", "Cover the secrets found in the picture with opaque boxes",
         &EditorWindow::_redact},
        {"Text from picture", "Ctrl+Shift+O",
         "Copy the text of the picture or of the selected rectangle",
         &EditorWindow::_text_from_picture},
        {"Read Code", "Shift+Q", "Copy the QR or bar code of the picture or the selected rectangle",
         &EditorWindow::_read_code},
    };
    layout->addSpacing(8);
    for (const Reading& reading : READINGS) {
        auto* button = top_button(reading.label, 12, reading.label, reading.shortcut,
                                  reading.description, bar);
        connect(button, &QPushButton::clicked, this, reading.run);
        layout->addWidget(button);
    }
    // The stretch takes the free width, which pushes the found panel to the right end of the bar.
    layout->addStretch();
    _found = new FoundPanel(bar);
    layout->addWidget(_found);
    return bar;
}

// The bars of the window in use (no other window is active while a dialog of its closes):
// a toast over them would hide Save, Upload or the menu.
QList<QRect> EditorWindow::_controls_on_screen() const {
    // Another active window of this application rules the bars out. When none is active, say
    // because the user works in another program, a visible editor still reports its bars.
    if (_closed || !isVisible() || isMinimized() ||
        (!isActiveWindow() && QApplication::activeWindow()))
        return {};
    QList<QRect> bars;
    for (const QWidget* bar : {_top_bar, static_cast<QWidget*>(toolbar)})
        if (bar && bar->isVisible())
            bars.append(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    return bars;
}

// The scroll area takes ownership of the canvas. It would delete a widget it still held, so a
// previous canvas must be taken out before this is called.
void EditorWindow::_install_canvas(const QPixmap& image, double zoom) {
    canvas = new AnnotationCanvas(image, zoom);
    canvas->installEventFilter(this);
    scroll->setWidget(canvas);
    connect(toolbar, &AnnotationToolbar::tool_selected, canvas, &AnnotationCanvas::set_tool);
    connect(toolbar, &AnnotationToolbar::color_changed, canvas, &AnnotationCanvas::set_color);
    connect(toolbar, &AnnotationToolbar::width_changed, canvas, &AnnotationCanvas::set_width);
    connect(canvas, &AnnotationCanvas::crop_applied, this, &EditorWindow::_on_crop);
    connect(canvas, &AnnotationCanvas::zoom_changed, this, &EditorWindow::_on_zoom_level_changed);
}

// Cuts the links both ways, toolbar to canvas and canvas to window. The old canvas lives on until
// its deferred deletion and would otherwise still follow the toolbar or report its zoom. A null
// signal or slot matches all of them.
void EditorWindow::_disconnect_canvas(AnnotationCanvas* old) {
    run_quietly([&] {
        disconnect(toolbar, nullptr, old, nullptr);
        disconnect(old, nullptr, this, nullptr);
        old->removeEventFilter(this);
    });
}

void EditorWindow::_apply_toolbar_state() {
    const QString tool = toolbar->current_tool();
    // With no tool chosen in the bar, the canvas keeps the tool it has.
    if (!tool.isEmpty())
        canvas->set_tool(tool);
    canvas->set_color(toolbar->current_color());
    canvas->set_width(toolbar->current_width());
}

// The bar and the new canvas both start over from the defaults: the crop tool must not stay
// in force, and the bar never shows a tool, colour or size that the canvas does not use.
void EditorWindow::_on_crop(const QPixmap& cropped) {
    AnnotationCanvas* old = canvas;
    _disconnect_canvas(old);
    // Measured while the old canvas is still in place, so the crop is fitted to the viewport the
    // user was looking at.
    const QSize viewport = scroll->viewport()->size();
    const double zoom = fitting_zoom(cropped.size(), viewport);
    // Taken out of the scroll area without deleting it: the crop signal is still running
    // inside the old canvas.
    scroll->takeWidget();
    old->hide();
    // Deletion waits for the event loop, by which time the signal handler has returned into the
    // old canvas and finished there.
    old->deleteLater();
    _install_canvas(cropped, zoom);
    _keeper->watch(canvas, true);
    // The bar is reset first, because the next call copies the bar's values onto the canvas.
    toolbar->show_defaults();
    _apply_toolbar_state();
    toolbar->set_zoom_level(zoom);

    // Here the limit covers the whole window, bars included, unlike initial_size. A 400x300 crop
    // at zoom 1 shrinks the window to 420 wide; with 1920x1040 available the width stops at 1766
    // and the height at 956.
    const QSize available = available_area();
    const int max_w = static_cast<int>(EDITOR_SCREEN_SHARE * available.width());
    const int max_h = static_cast<int>(EDITOR_SCREEN_SHARE * available.height());
    resize(std::min(static_cast<int>(cropped.width() * zoom) + EDITOR_CHROME_WIDTH, max_w),
           std::min(static_cast<int>(cropped.height() * zoom) + _chrome_height(), max_h));
}

// Reached through the canvas's own signal, so the toolbar shows the new level whether keys, wheel
// or a menu changed it.
void EditorWindow::_on_zoom_level_changed(double factor) {
    toolbar->set_zoom_level(factor);
}

// Unlike fitting_zoom it has no cap at 1, so small pictures are enlarged: 400x300 in a 1200x800
// viewport asks for min(3, 2.67) = 2.67.
void EditorWindow::_zoom_fit() {
    const QSize viewport = scroll->viewport()->size();
    const QSize image = canvas->screenshot.size();
    canvas->set_zoom(
        std::min(static_cast<double>(viewport.width()) / std::max(image.width(), 1),
                 static_cast<double>(viewport.height()) / std::max(image.height(), 1)));
}

void EditorWindow::_zoom_100() {
    canvas->set_zoom(1.0);
}

void EditorWindow::_zoom_in() {
    canvas->set_zoom(canvas->zoom() * ZOOM_STEP);
}

// Divides by the factor that _zoom_in multiplies by, so away from the zoom limits one step out
// undoes one step in.
void EditorWindow::_zoom_out() {
    canvas->set_zoom(canvas->zoom() / ZOOM_STEP);
}

// Sets the bar as well as the canvas, so that the highlighted button matches a tool chosen by key.
void EditorWindow::_try_tool(const QString& kind) {
    canvas->set_tool(kind);
    toolbar->set_active_tool(kind);
}

void EditorWindow::_nudge(int dx, int dy) {
    canvas->nudge_selected(dx, dy);
}

void EditorWindow::_select_last() {
    canvas->select_last();
}

void EditorWindow::_duplicate_selected() {
    canvas->duplicate_selected();
}

void EditorWindow::_delete_selected() {
    canvas->delete_selected();
}

void EditorWindow::_escape() {
    // One press does one thing: while text is being committed the selection stays, and it takes
    // another press to clear it.
    if (!canvas->commit_text())
        canvas->clear_selection();
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Exceptions must not travel through Qt's event dispatch, so they are logged here and the
    // event carries on as if unfiltered.
    try {
        if (_closed || !watched)
            return false;
        if (event->type() == QEvent::Wheel && watched == canvas) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Returning true ends delivery. The window filters both the application and the
                // canvas, and application filters run first, so one wheel turn zooms once. Without
                // Ctrl the event goes on and scrolls.
                _handle_scroll_zoom(wheel);
                return true;
            }
            return false;
        }
        // Qt sends this event to the focused widget before it matches shortcuts; a widget that
        // accepts it gets the key as ordinary input and the shortcut stays silent.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // The filter sees the events of the whole application, so keys meant for other editors
            // or for dialogs are left alone here.
            if (key->key() != Qt::Key_C || !(key->modifiers() & Qt::ControlModifier) || !widget ||
                widget->window() != this)
                return false;
            // Text selected in an open entry is what Ctrl+C should copy, so in that case the entry
            // may claim the key. Without a selection the window copies the picture.
            const QPlainTextEdit* entry =
                canvas->has_active_text() ? canvas->text_entry() : nullptr;
            if (entry && entry->textCursor().hasSelection())
                return false;
            // Refused, so the window's own Ctrl+C fires even where a child would claim it.
            event->ignore();
            return true;
        }
    } catch (const std::exception& e) {
        editor_log().warn("eventFilter error\n{}", log::describe(e));
    }
    return false;
}

// Zooms by one step around the pointer. Just the sign of the wheel delta counts, so a fast turn
// reported as one event is still one step.
void EditorWindow::_handle_scroll_zoom(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const double old_zoom = canvas->zoom();
    const double new_zoom =
        std::clamp(delta > 0 ? old_zoom * ZOOM_STEP : old_zoom / ZOOM_STEP, ZOOM_MIN, ZOOM_MAX);
    // At either limit the clamp returns the old zoom, and then the scroll position must not move
    // either.
    if (std::abs(new_zoom - old_zoom) < 0.001)
        return;
    const QPointF pointer = event->position();
    QScrollBar* horizontal = scroll->horizontalScrollBar();
    QScrollBar* vertical = scroll->verticalScrollBar();
    // Read before set_zoom, which resizes the canvas and may shift the scroll bars.
    const int sx = horizontal->value();
    const int sy = vertical->value();
    canvas->set_zoom(new_zoom);
    // Keeps the picture point under the pointer in place. With ratio 1.25, pointer x 400 on the
    // canvas and scroll 100, the point moves to 500 and the scroll becomes 400 * 0.25 + 100 = 200,
    // so it stays 300 from the viewport's left edge. The scroll bars clamp values beyond their
    // range.
    const double ratio = new_zoom / old_zoom;
    horizontal->setValue(static_cast<int>(pointer.x() * (ratio - 1) + sx));
    vertical->setValue(static_cast<int>(pointer.y() * (ratio - 1) + sy));
}

void EditorWindow::_copy() {
    _title.show(copy_to_clipboard(*canvas));
}

void EditorWindow::_paste_text() {
    paste_clipboard_text(*canvas);
}

void EditorWindow::_copy_and_close() {
    // The title reports a failure alone, since on success the window that would show the message
    // is closing.
    const TitleMessage outcome = copy_to_clipboard(*canvas);
    if (outcome == TitleMessage::copy_failed)
        _title.show(outcome);
    else
        close();
}

void EditorWindow::_save(bool always_ask) {
    // An empty result means that no file was written, so neither the record nor the title changes.
    const auto saved = save_screenshot(this, *canvas, always_ask, _keeper->record().window_title);
    if (!saved)
        return;
    _keeper->saved(saved->path);
    _title.show(saved->asked ? TitleMessage::saved : TitleMessage::saved_at_once,
                QFileInfo(saved->path).fileName());
    // Without a file dialog the user has not seen where the file went, so this case gets an extra
    // notice.
    if (!saved->asked)
        tell_saved_at_once(saved->path);
}

void EditorWindow::note_saved(const QString& path) {
    _keeper->saved(path);
}

void EditorWindow::_pin() {
    // Stores the present state first, so that the id sent with the signal leads to the same
    // annotations as the pinned image.
    _keeper->keep_now();
    const QWidget* viewport = scroll->viewport();
    // The part of the canvas visible in the viewport. Its centre, not that of the whole canvas,
    // places the pin, so a zoomed and scrolled picture is pinned where the user is looking.
    const QRect shown =
        QRect(canvas->mapTo(viewport, QPoint()), canvas->size()).intersected(viewport->rect());
    emit pin_requested(canvas->render_image(), viewport->mapToGlobal(shown.center()), capture_id(),
                       _keeper->record().window_title);
}

void EditorWindow::_add_image() {
    if (const auto image = pick_image(this))
        _open_in_new_editor(*image);
}

void EditorWindow::_reopen_last_closed() {
    // The same choice as in _open_in_new_editor: a connected listener takes over completely, and
    // otherwise the window does the work itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&EditorWindow::reopen_last_closed_requested))) {
        emit reopen_last_closed_requested();
        return;
    }
    // Does nothing when no capture was closed or when the last one can no longer be loaded.
    const auto last = recent::last_closed();
    const auto kept = last ? recent::load_capture(last->id) : std::nullopt;
    if (!kept)
        return;
    auto* editor = new EditorWindow(*kept);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void EditorWindow::_open_in_new_editor(const QImage& image) {
    if (isSignalConnected(QMetaMethod::fromSignal(&EditorWindow::open_image_requested))) {
        emit open_image_requested(image);
        return;
    }
    auto* editor = new EditorWindow(QPixmap::fromImage(image));
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// Dropped image files open as the "+ Add Image" tooltip promises: each in a new editor.
void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop just when the drag was accepted on entry, so drags without image files
    // are refused from the start.
    if (!dropped_images(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void EditorWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = dropped_images(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Files are handled one by one: an unreadable one is reported and the rest still open.
    for (const QString& path : paths) {
        const ReadImage read = read_image_file(path);
        if (read.image.isNull())
            tell_drop_failed(path, read.error);
        else
            _open_in_new_editor(read.image);
    }
}

void EditorWindow::_upload() {
    start_upload(settings::load_settings());
}

void EditorWindow::start_upload(const settings::Record& settings) {
    // A crop installs another canvas, so the comparison fails and the cropped picture is read
    // again before it goes out. On a canvas already redacted, the upload continues below.
    if (settings::get_bool(settings, settings::Key::redact_before_upload) &&
        _redacted_canvas != canvas) {
        // Uploads once the boxes are placed; a reading that fails or is cancelled uploads
        // nothing.
        _upload_after_redact = settings;
        _redact();
        return;
    }
    // Boxes that "Redact" placed and nobody looked at yet: asked once, then trusted.
    if (const int unreviewed = _found->unreviewed(); unreviewed > 0) {
        // Marked before the answer is known, so Cancel counts as having been asked too. The number
        // in the question was taken beforehand and is unaffected.
        _found->mark_reviewed();
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Upload"),
            QStringLiteral("Boxes cover the secrets found (%1), but they have not been "
                           "reviewed. Upload anyway?")
                .arg(unreviewed),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
    }
    // The image as the user sees it now; the flow encodes it off the GUI thread.
    if (!_upload_flow->start(canvas->render_image(), settings))
        _open_settings();
}

void EditorWindow::_on_upload_result(const upload::UploadResult& result) {
    // Emitted even when the window has closed. The report, the record and the title below are
    // skipped in that case.
    emit _upload_done(result.success, QString::fromStdString(result.url),
                      QString::fromStdString(result.error), result.elapsed_ms);
    if (_closed)
        return;
    _upload_flow->report(result);
    // A failed upload is reported by the flow, but leaves the capture's record and the title as
    // they were.
    if (result.success) {
        _keeper->uploaded(QString::fromStdString(result.url));
        _title.show(TitleMessage::uploaded);
    }
}

QString EditorWindow::upload_backend() const {
    return _upload_flow->backend_type();
}

void EditorWindow::_open_settings() {
    // The QPointer clears itself when its dialog is destroyed, so it never refers to a deleted
    // one. With no maker registered, the factory returns null.
    open_child(_upload_config_dlg, [this]() -> QWidget* {
        const auto& make = dialog_makers().upload_config;
        return make ? make(this) : nullptr;
    });
}

void EditorWindow::_open_master_settings(int initial_page) {
    open_child(
        _master_settings_dlg,
        [this, initial_page]() -> QWidget* {
            const auto& make = dialog_makers().settings;
            return make ? make(this, initial_page) : nullptr;
        },
        "/help/settings-overview");
}

void EditorWindow::_open_shortcuts() {
    open_child(
        _shortcuts_dlg,
        [this]() -> QWidget* {
            const auto& make = dialog_makers().shortcuts;
            return make ? make(this) : nullptr;
        },
        "/help/keyboard-shortcuts");
}

// Without the tutorial of the onboarding module, the page it falls back to.
void EditorWindow::_open_tutorial() {
    if (const auto& show = dialog_makers().tutorial)
        show(this);
    else
        open_help_page("/help/how-to-take-screenshots");
}

// The order matters. The filter goes first so that no more application events arrive, and _closed
// is set before the keeper closes, which also stops the destructor from closing it a second time.
void EditorWindow::closeEvent(QCloseEvent* event) {
    run_quietly([&] { qApp->removeEventFilter(this); });
    _closed = true;
    _keeper->close();
    QMainWindow::closeEvent(event);
}

} // namespace glimbrel::editor
