#include "editor/editor_dialogs.h"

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

void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make) {
    if (!slot) {
        QWidget* dialog = make ? make() : nullptr;
        if (!dialog)
            return;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        slot = dialog;
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

} // namespace glimbrel::editor
