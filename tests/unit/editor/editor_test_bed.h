// An editor window shown and active, kept alive by the test rather than closing itself.
#pragma once

#include "editor/editor_window.h"

#include <QPixmap>
#include <QTest>

#include <memory>

namespace glimbrel::test {

template <class Window = editor::EditorWindow>
std::unique_ptr<Window> shown_editor(const QPixmap& image) {
    auto editor = std::make_unique<Window>(image);
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->show();
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor.get()))
        qWarning("editor window did not become active");
    return editor;
}

} // namespace glimbrel::test
