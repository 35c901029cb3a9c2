/*
 * Builds a table that pairs key sequences with calls on an editor window, then turns each row into
 * a QShortcut owned by that window. The fixed rows come first, and the rows for the drawing tools
 * are added from TOOLS. A press goes through one shared handler, which drops a held row while a
 * text entry is open and passes the action of any other row to run_logged.
 */
#include "editor/editor_keys.h"

#include "editor/annotation_kinds.h"
#include "editor/editor_window.h"
#include "editor/guard.h"

#include <QShortcut>

#include <functional>
#include <vector>

namespace glimbrel::editor {

// Call it once per window: with two enabled shortcuts on the same keys, Qt emits
// activatedAmbiguously instead of activated, and neither action runs.
void bind_shortcuts(EditorWindow& w) {
    struct Binding {
        QKeySequence keys;
        std::function<void()> action;
        // Held back while an inline text entry is open, so typing stays typing.
        bool held_while_typing;
    };
    EditorWindow* window = &w;
    // Makes the action for one direction and step, storing dx and dy by value. Since y grows
    // downwards, Up is nudge(0, -1) and Shift+Up is nudge(0, -10).
    const auto nudge = [window](int dx, int dy) {
        return [window, dx, dy] { window->_nudge(dx, dy); };
    };
    // The rows look up window->canvas at the moment of the press. A crop replaces the canvas, so a
    // canvas pointer stored here would go stale.
    std::vector<Binding> bindings = {
        {QKeySequence("Ctrl+C"), [window] { window->_copy(); }, false},
        {QKeySequence("Ctrl+Shift+C"), [window] { window->_copy_and_close(); }, false},
        {QKeySequence("Ctrl+V"), [window] { window->_paste_text(); }, true},
        {QKeySequence("Ctrl+S"), [window] { window->_save(false); }, false},
        {QKeySequence("Ctrl+Z"), [window] { window->canvas->undo(); }, false},
        {QKeySequence("Ctrl+Y"), [window] { window->canvas->redo(); }, false},
        {QKeySequence("Ctrl+Shift+Z"), [window] { window->canvas->redo(); }, false},
        {QKeySequence("Ctrl+U"), [window] { window->_upload(); }, false},
        {QKeySequence("Ctrl+P"), [window] { window->_pin(); }, false},
        {QKeySequence("Ctrl+Shift+T"), [window] { window->_reopen_last_closed(); }, false},
        {QKeySequence(Qt::Key_Delete), [window] { window->_delete_selected(); }, true},
        {QKeySequence(Qt::Key_Backspace), [window] { window->_delete_selected(); }, true},
        {QKeySequence(Qt::Key_Escape), [window] { window->_escape(); }, false},
        {QKeySequence("Ctrl+0"), [window] { window->_zoom_fit(); }, false},
        {QKeySequence("Ctrl+1"), [window] { window->_zoom_100(); }, false},
        {QKeySequence("Ctrl+="), [window] { window->_zoom_in(); }, false},
        {QKeySequence("Ctrl+-"), [window] { window->_zoom_out(); }, false},
        {QKeySequence(Qt::Key_Up), nudge(0, -1), true},
        {QKeySequence(Qt::Key_Down), nudge(0, 1), true},
        {QKeySequence(Qt::Key_Left), nudge(-1, 0), true},
        {QKeySequence(Qt::Key_Right), nudge(1, 0), true},
        {QKeySequence("Shift+Up"), nudge(0, -10), true},
        {QKeySequence("Shift+Down"), nudge(0, 10), true},
        {QKeySequence("Shift+Left"), nudge(-10, 0), true},
        {QKeySequence("Shift+Right"), nudge(10, 0), true},
        {QKeySequence("Ctrl+A"), [window] { window->_select_last(); }, true},
        {QKeySequence("Ctrl+D"), [window] { window->_duplicate_selected(); }, true},
        {QKeySequence("Shift+R"), [window] { window->_redact(); }, true},
        {QKeySequence("Ctrl+Shift+O"), [window] { window->_text_from_picture(); }, false},
        {QKeySequence("Shift+Q"), [window] { window->_read_code(); }, true},
    };
    // A tool's key must differ from the fixed rows above, or both become ambiguous. The kind is
    // copied into the action as a QString.
    for (const KindInfo& tool : TOOLS)
        bindings.push_back(
            {QKeySequence(QString::fromLatin1(tool.shortcut)),
             [window, kind = QString::fromLatin1(tool.kind)] { window->_try_tool(kind); }, true});
    for (const Binding& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        // The action and the flag are copied into the handler because the table is gone once this
        // function returns.
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [window, action = binding.action, held = binding.held_while_typing] {
                             // Asked at each press, since a text entry opens and closes long after
                             // the binding.
                             if (held && window->canvas->has_active_text())
                                 return;
                             run_logged(editor_log(), "Shortcut failed", action);
                         });
    }
}

} // namespace glimbrel::editor
