// The dialogs an editor window opens: each non-modal, a child of the window and single per
// window. They belong to modules above the editor, so the program hands their makers in
// once at start-up; an editor without a maker opens the help page that covers it instead.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace glimbrel::editor {

struct DialogMakers {
    std::function<QWidget*(QWidget* parent)> upload_config;
    std::function<QWidget*(QWidget* parent, int initial_page)> settings;
    std::function<QWidget*(QWidget* parent)> shortcuts;
    std::function<void(QWidget* parent)> tutorial;
};

// Replaces the makers every editor window uses from now on. GUI thread only.
void set_dialog_makers(DialogMakers makers);
const DialogMakers& dialog_makers();

// `path` on the service base URL, in the default web browser.
void open_help_page(const char* path);

// Raises the open instance in `slot`, or makes one that is deleted when closed. Where `make`
// gives no dialog, the help page `fallback_page` of the service opens instead.
void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make,
                const char* fallback_page = nullptr);

} // namespace glimbrel::editor
