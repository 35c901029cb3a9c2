/*
 * Holds one table of dialog makers for the whole program and opens a window's dialogs through a
 * slot that remembers the open one, so `make` runs just for an empty slot.
 */
#include "editor/editor_dialogs.h"

#include "core/build_info.h"
#include "editor/guard.h"
#include "platform/shell.h"
#include "widgets/single_instance.h"

namespace glimbrel::editor {
namespace {

DialogMakers& makers() {
    static DialogMakers instance;
    return instance;
}

} // namespace

void set_dialog_makers(DialogMakers dialog_makers) {
    makers() = std::move(dialog_makers);
}

const DialogMakers& dialog_makers() {
    return makers();
}

void open_help_page(const char* path) {
    if (!platform::open_url(api_base() + path))
        editor_log().warn("No web browser opened {}{}", api_base(), path);
}

void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make,
                const char* fallback_page) {
    // Must come before the show call: running `make` is what tells whether there is a dialog.
    QWidget* made = slot ? nullptr : make();
    if (!slot && !made) {
        if (fallback_page)
            open_help_page(fallback_page);
        return;
    }
    widgets::show_single_instance(slot, [made] { return made; });
}

} // namespace glimbrel::editor
