#include "editor/editor_dialogs.h"

#include "core/build_info.h"
#include "editor/guard.h"
#include "platform/shell.h"
#include "widgets/single_instance.h"

#include <QDialog>

namespace glimbrel::editor {

QWidget* make_upload_config_dialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName("upload_config_dialog");
    dialog->setWindowTitle("Upload Settings");
    dialog->resize(480, 320);
    return dialog;
}

QWidget* make_settings_dialog(QWidget*, int) {
    return nullptr;
}

QWidget* make_shortcuts_dialog(QWidget*) {
    return nullptr;
}

void open_help_page(const char* path) {
    if (!platform::open_url(api_base() + path))
        editor_log().warn("No web browser opened {}{}", api_base(), path);
}

void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make,
                const char* fallback_page) {
    QWidget* made = slot ? nullptr : make();
    if (!slot && !made) {
        if (fallback_page)
            open_help_page(fallback_page);
        return;
    }
    widgets::show_single_instance(slot, [made] { return made; });
}

} // namespace glimbrel::editor
