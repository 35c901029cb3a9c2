// The dialogs an editor window opens: each non-modal, a child of the window and single per
// window. The dialogs come with their own modules; each maker is where one joins.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace glimbrel::editor {

// Until the upload-server forms join, a bare window stands in for them so the way there
// (the menu entry, an upload without an active server) already works.
QWidget* make_upload_config_dialog(QWidget* parent);
// The settings dialog at `initial_page`; null until the settings module joins.
QWidget* make_settings_dialog(QWidget* parent, int initial_page);
// The shortcuts reference; null until the onboarding module joins.
QWidget* make_shortcuts_dialog(QWidget* parent);

// `path` on the service base URL, in the default web browser.
void open_help_page(const char* path);

// Raises the open instance in `slot`, or makes one that is deleted when closed. Where `make`
// has no dialog yet, the help page `fallback_page` of the service opens instead.
void open_child(QPointer<QWidget>& slot, const std::function<QWidget*()>& make,
                const char* fallback_page = nullptr);

} // namespace glimbrel::editor
