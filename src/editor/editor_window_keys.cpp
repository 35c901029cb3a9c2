/*
 * Turns keyboard and wheel input into actions on the window and its canvas. _bind_shortcuts makes
 * one QShortcut per key, and most of the actions pass straight on to the canvas. eventFilter sees
 * events before their receivers do and steps in twice: Ctrl+wheel over the canvas becomes a zoom
 * around the pointer, and Ctrl+C is kept for the window unless an open text entry has a selection
 * to copy.
 */
#include "editor/editor_window.h"

#include "editor/annotation_kinds.h"
#include "editor/guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <vector>

namespace glimbrel::editor {

void EditorWindow::_bind_shortcuts() {
    struct Binding {
        QKeySequence keys;
        std::function<void()> action;
        // Held back while an inline text entry is open, so typing stays typing.
        bool held_while_typing;
    };
    std::vector<Binding> bindings = {
        {QKeySequence("Ctrl+C"), [this] { _copy(); }, false},
        {QKeySequence("Ctrl+V"), [this] { _paste_text(); }, true},
        {QKeySequence("Ctrl+S"), [this] { _save(); }, false},
        {QKeySequence("Ctrl+Z"), [this] { canvas->undo(); }, false},
        {QKeySequence("Ctrl+Y"), [this] { canvas->redo(); }, false},
        {QKeySequence("Ctrl+Shift+Z"), [this] { canvas->redo(); }, false},
        {QKeySequence("Ctrl+U"), [this] { _upload(); }, false},
        {QKeySequence(Qt::Key_Delete), [this] { _delete_selected(); }, true},
        {QKeySequence(Qt::Key_Backspace), [this] { _delete_selected(); }, true},
        {QKeySequence(Qt::Key_Escape), [this] { _deselect(); }, true},
        {QKeySequence("Ctrl+0"), [this] { _zoom_fit(); }, false},
        {QKeySequence("Ctrl+1"), [this] { _zoom_100(); }, false},
        {QKeySequence("Ctrl+="), [this] { _zoom_in(); }, false},
        {QKeySequence("Ctrl+-"), [this] { _zoom_out(); }, false},
        {QKeySequence(Qt::Key_Up), [this] { _nudge(0, -1); }, true},
        {QKeySequence(Qt::Key_Down), [this] { _nudge(0, 1); }, true},
        {QKeySequence(Qt::Key_Left), [this] { _nudge(-1, 0); }, true},
        {QKeySequence(Qt::Key_Right), [this] { _nudge(1, 0); }, true},
        {QKeySequence("Shift+Up"), [this] { _nudge(0, -10); }, true},
        {QKeySequence("Shift+Down"), [this] { _nudge(0, 10); }, true},
        {QKeySequence("Shift+Left"), [this] { _nudge(-10, 0); }, true},
        {QKeySequence("Shift+Right"), [this] { _nudge(10, 0); }, true},
        {QKeySequence("Ctrl+A"), [this] { _select_last(); }, true},
        {QKeySequence("Ctrl+D"), [this] { _duplicate_selected(); }, true},
    };
    // The tool keys are the badges of the toolbar's buttons.
    for (const KindInfo& tool : TOOLS)
        bindings.push_back({QKeySequence(QString::fromLatin1(tool.shortcut)),
                            [this, kind = QString::fromLatin1(tool.kind)] { _try_tool(kind); },
                            true});
    for (const Binding& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The action and the flag are copied into the lambda because `bindings` is gone by the
        // time a key is pressed. Whether a text entry is open is asked on each press, not when
        // binding.
        connect(shortcut, &QShortcut::activated, this,
                [this, action = binding.action, held = binding.held_while_typing] {
                    if (held && canvas->has_active_text())
                        return;
                    // An exception must not travel through Qt's event delivery, so it ends here in
                    // the log.
                    run_logged(editor_log(), "Shortcut failed", action);
                });
    }
}

// A tool key does not go through a toolbar button, so canvas and toolbar are each told about the
// new tool.
void EditorWindow::_try_tool(const QString& kind) {
    canvas->set_tool(kind);
    toolbar->set_active_tool(kind);
}

// Negative dy is up and negative dx is left; the arrow keys pass 1, and 10 with Shift.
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

void EditorWindow::_deselect() {
    canvas->clear_selection();
}

// Returning true stops the event here; false lets the watched object handle it as usual, so a
// wheel turn without Ctrl still reaches the canvas.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    try {
        if (_closed || !watched)
            return false;
        if (event->type() == QEvent::Wheel && watched == canvas) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                _handle_scroll_zoom(wheel);
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // A dialog is its own window() even as a child of this one, so its Ctrl+C is left
            // alone.
            if (key->key() != Qt::Key_C || !(key->modifiers() & Qt::ControlModifier) || !widget ||
                widget->window() != this)
                return false;
            // With text selected in the open entry, Ctrl+C belongs to that entry and must copy the
            // selection.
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

void EditorWindow::_handle_scroll_zoom(QWheelEvent* event) {
    // Only the sign of the vertical delta counts: each event is one ZOOM_STEP in or out, whatever
    // its size. A purely horizontal turn has delta 0 and does nothing.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const double old_zoom = canvas->zoom();
    const double new_zoom =
        std::clamp(delta > 0 ? old_zoom * ZOOM_STEP : old_zoom / ZOOM_STEP, ZOOM_MIN, ZOOM_MAX);
    // At ZOOM_MIN or ZOOM_MAX the clamp gives back the old zoom, and there is nothing to do.
    if (std::abs(new_zoom - old_zoom) < 0.001)
        return;
    const QPointF pointer = event->position();
    QScrollBar* horizontal = scroll->horizontalScrollBar();
    QScrollBar* vertical = scroll->verticalScrollBar();
    // Read before set_zoom, since a canvas of another size can change the bars' ranges and with
    // them their values.
    const int sx = horizontal->value();
    const int sy = vertical->value();
    canvas->set_zoom(new_zoom);
    const double ratio = new_zoom / old_zoom;
    // Keeps the point under the pointer in place. At canvas x 200 with the bar at 100 the point
    // shows at 100; a ratio of 1.25 moves it to 250, and 200 * 0.25 + 100 = 150 as the new bar
    // value shows it at 100 again.
    horizontal->setValue(static_cast<int>(pointer.x() * (ratio - 1) + sx));
    vertical->setValue(static_cast<int>(pointer.y() * (ratio - 1) + sy));
}

} // namespace glimbrel::editor
