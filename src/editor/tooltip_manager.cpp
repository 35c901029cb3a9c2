/*
 * Delays a tooltip with a single-shot timer: schedule() stores the target and texts, and _show()
 * checks the target again before filling the shared panel. One lazily made manager serves all
 * callers until cleanup_tooltips() removes it.
 */
#include "editor/tooltip_manager.h"

#include "core/logging.h"
#include "editor/floating_tooltip.h"

#include <QCursor>

namespace glimbrel::editor {

namespace {
ToolTipManager* manager = nullptr;
}

ToolTipManager::ToolTipManager() {
    _timer.setSingleShot(true);
    _timer.setInterval(TT_SHOW_DELAY);
    connect(&_timer, &QTimer::timeout, this, &ToolTipManager::_show);
}

void ToolTipManager::schedule(QWidget* widget, const QString& label, const QString& shortcut,
                              const QString& description) {
    _widget = widget;
    _label = label;
    _shortcut = shortcut;
    _description = description;
    // Starting a running QTimer restarts it, so moving from button to button keeps postponing the
    // panel until the pointer rests.
    _timer.start();
}

void ToolTipManager::cancel() {
    _timer.stop();
    _widget = nullptr;
    if (FloatingToolTip* tip = FloatingToolTip::current())
        tip->hide();
}

void ToolTipManager::cleanup() {
    _timer.stop();
    _timer.disconnect();
    _widget = nullptr;
}

// The widget may have been destroyed or hidden during the delay; the QPointer is null in the first
// case. Exceptions end here because they must not travel through Qt's event loop.
void ToolTipManager::_show() {
    try {
        if (!_widget || !_widget->isVisible())
            return;
        // A popup or a lost leave event leaves a widget scheduled that the pointer has left.
        if (!_widget->rect().contains(_widget->mapFromGlobal(QCursor::pos())))
            return;
        FloatingToolTip* tip = FloatingToolTip::instance();
        tip->set_content(_label, _shortcut, _description);
        tip->show_at(_widget->mapToGlobal(QPoint(0, 0)), _widget->width());
    } catch (const std::exception& e) {
        log::get("glimbrel.editor")->warn("Tooltip failed: {}", log::describe(e));
    }
}

ToolTipManager* _get_tooltip_mgr() {
    if (!manager)
        manager = new ToolTipManager();
    return manager;
}

void cleanup_tooltips() {
    if (manager) {
        manager->cleanup();
        delete manager;
        // Reset so that a second call skips the deletion and a later _get_tooltip_mgr() makes a
        // new manager instead of returning a dangling pointer.
        manager = nullptr;
    }
    FloatingToolTip::destroy_instance();
}

} // namespace glimbrel::editor
