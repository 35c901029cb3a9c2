// The rule of the non-modal tool windows: at most one open instance per opener.
#pragma once

#include <QPointer>
#include <QWidget>

namespace glimbrel::widgets {

// Raises and activates the open instance that `slot` holds; otherwise makes one with
// `create` (a window without parent), has it deleted when closed, keeps it in `slot`
// (which forgets it when it is destroyed) and shows, raises and activates it.
template <typename Window, typename Create>
Window* show_single_instance(QPointer<Window>& slot, Create&& create) {
    if (!slot) {
        Window* window = create();
        window->setAttribute(Qt::WA_DeleteOnClose);
        slot = window;
    }
    if (slot->isMinimized())
        slot->showNormal();
    else
        slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

} // namespace glimbrel::widgets
