// The server list with its fields, forms and buttons, and what each button does: the part
// that the "Upload Settings" window and the settings dialog's Upload page share. The host
// lays the widgets out with the two columns below.
//
// Every list operation loads a fresh record, applies only its own change and saves that, so
// what other windows stored meanwhile survives; the fresh record then becomes the list's.
#pragma once

#include "core/settings.h"
#include "settings_ui/connection_test.h"
#include "settings_ui/server_form.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace glimbrel::settings_ui {

struct EditorTexts {
    const char* save_text;      // the save button
    const char* test_url_label; // before the link in the test's success box
    FormVariant variant;
};

class ServerListEditor : public QObject {
    Q_OBJECT

  public:
    // Message boxes open over `host`, which also parents every widget.
    ServerListEditor(const EditorTexts& texts, settings::Record record, QWidget* host);

    // The list above "+ Add" and "Remove".
    QBoxLayout* make_list_column();
    // Name, type, the form stack in a scroll area and the row of test and save buttons.
    QBoxLayout* make_fields_column();

    QListWidget* list() const { return _list; }
    const settings::Record& record() const { return _record; }

    // Drops the result of a connection test under way and ends the busy look.
    void cancel_test();

    // The fields differ from the entry they last showed or saved.
    bool has_unsaved_edits() const;
    // Shows the list of `record`, and its version of the entry being edited (nothing when
    // that entry is gone); the fields' edits are dropped.
    void reload(const settings::Record& record);

  signals:
    // After every add, remove and save.
    void servers_changed();

  private:
    void _refresh_list();
    // Selects the row of the entry `id`, which loads it into the form.
    void _select(const std::string& id);
    void _on_row_changed(int row);
    void _load_entry(const upload::ServerEntry& entry);
    void _add_server();
    void _remove_server();
    void _save_server();
    void _test_connection();
    void _on_test_finished(const upload::UploadResult& result);
    void _set_busy(bool busy);
    ServerForm* _current_form() const;
    // Name, type and form config as the fields hold them.
    settings::Record _form_values() const;
    // The config the current form would store in place of the edited entry of `record`;
    // nothing (with a message at the field) when a header name cannot be sent.
    std::optional<upload::ServerEntry> _form_config(const settings::Record& record);
    // Runs `change` (which saves) on `fresh`, which then becomes the list's record; on a
    // failure it logs, shows a warning and gives false.
    bool _commit(settings::Record fresh, const std::function<void(settings::Record&)>& change);

    EditorTexts _texts;
    settings::Record _record;
    QWidget* _host;
    std::optional<std::string> _editing_id;
    QListWidget* _list;
    QLineEdit* _name;
    QComboBox* _type;
    QStackedWidget* _stack;
    std::array<ServerForm*, 4> _forms{};
    QPushButton* _test_button = nullptr;
    QPushButton* _save_button = nullptr;
    ConnectionTest _test;
    // _form_values() when the fields last showed or saved an entry.
    settings::Record _form_shown;
};

} // namespace glimbrel::settings_ui
