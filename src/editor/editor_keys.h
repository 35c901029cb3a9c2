// The keyboard shortcuts of an editor window, one table row per key.
#pragma once

namespace glimbrel::editor {

class EditorWindow;

// Binds every shortcut window-wide; the rows that would eat typed text are held back while
// the canvas has an open text entry.
void bind_shortcuts(EditorWindow& window);

} // namespace glimbrel::editor
