// The controller's tray menu as a test meets it: an entry by its label.
#pragma once

#include "app/glimbrel.h"

#include <QAction>
#include <QMenu>

namespace glimbrel::test {

// The top-level entry whose text is `text`, or null.
inline QAction* tray_action(app::Glimbrel& controller, const QString& text) {
    for (QAction* action : controller.tray->contextMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace glimbrel::test
