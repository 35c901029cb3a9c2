/*
 * Fills a server list and an edit form from one settings record and writes the user's changes
 * back. Making a row current leads through _on_row_changed to _load_entry, which fills the fields
 * and takes the snapshot _form_shown that has_unsaved_edits compares against. Add, remove and save
 * each go through _commit on a newly loaded record, then rebuild the list and emit
 * servers_changed. _editing_id ties the form to its entry and decides whether a save replaces or
 * adds. A connection test builds its config with _form_config as a save does, but stores nothing.
 */
#include "settings_ui/server_list_editor.h"

#include "core/logging.h"
#include "settings_ui/dialog_style.h"
#include "settings_ui/form_label.h"
#include "settings_ui/saving.h"
#include "settings_ui/server_forms.h"
#include "settings_ui/server_list_rules.h"
#include "settings_ui/server_types.h"
#include "upload/notification_presets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace glimbrel::settings_ui {
namespace {

constexpr const char* TEST_TEXT = "Test Connection";

QString qstring(const std::string& text) {
    return QString::fromStdString(text);
}

// A green dot on the active server's row.
QIcon active_marker() {
    // The picture has the size the constructor sets as the list's icon size, so it is drawn
    // unscaled. A new QPixmap holds undefined pixels, hence the transparent fill.
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(76, 217, 100));
    // The circle is inset by 1 pixel on each side (1 to 11 of 12), which leaves room for its
    // smoothed edge.
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    painter.end();
    return QIcon(picture);
}

} // namespace

// Widgets are filled before the signals are connected, and the list is filled last. No row is made
// current here, so _editing_id starts empty and the closing snapshot makes the blank form count as
// untouched.
ServerListEditor::ServerListEditor(const EditorTexts& texts, settings::Record record, QWidget* host)
    : QObject(host), _texts(texts), _record(std::move(record)), _host(host),
      _list(new QListWidget(host)), _name(new QLineEdit(host)), _type(new QComboBox(host)),
      _stack(new QStackedWidget(host)) {
    _list->setObjectName("server_list");
    _list->setAccessibleName("Upload servers");
    _list->setIconSize(QSize(12, 12));
    _name->setObjectName("server_name");
    _name->setPlaceholderText("e.g. My Server");
    _type->setObjectName("server_type");
    // One index serves the type selector, _forms and the stack pages: "s3" is 2 in all three.
    // Adding a type means growing the _forms array in the header as well as TYPE_LABELS.
    for (std::size_t i = 0; i < TYPE_LABELS.size(); ++i) {
        _type->addItem(TYPE_LABELS[i].label, QString::fromLatin1(TYPE_LABELS[i].key));
        _forms[i] = make_server_form(static_cast<int>(i), texts.variant, _stack);
        _stack->addWidget(_forms[i]);
    }
    // Made after the forms, so that Tab reaches them after the fields.
    _test_button = make_button(TEST_TEXT, ButtonRole::Plain, host);
    _save_button = make_button(texts.save_text, ButtonRole::Primary, host);
    // Connecting after the loop misses nothing: the selector and the stack each move to index 0 by
    // themselves when their first item is added.
    connect(_type, &QComboBox::currentIndexChanged, _stack, &QStackedWidget::setCurrentIndex);
    connect(_list, &QListWidget::currentRowChanged, this, &ServerListEditor::_on_row_changed);
    connect(_test_button, &QPushButton::clicked, this, &ServerListEditor::_test_connection);
    connect(_save_button, &QPushButton::clicked, this, &ServerListEditor::_save_server);
    connect(&_test, &ConnectionTest::finished, this, &ServerListEditor::_on_test_finished);
    _refresh_list();
    _form_shown = _form_values();
}

// Compares values, not keystrokes: text that is typed and then undone counts as no edit, while a
// switch of type counts as one. Only the form of the selected type is read.
bool ServerListEditor::has_unsaved_edits() const {
    return _form_values() != _form_shown;
}

void ServerListEditor::reload(const settings::Record& record) {
    _record = record;
    // The id is taken out first and comes back only if _select finds a row and _on_row_changed
    // finds its entry. Otherwise the next save cannot aim at an entry that is gone.
    const std::optional<std::string> editing = std::exchange(_editing_id, std::nullopt);
    _refresh_list();
    if (editing)
        _select(*editing);
    // Needed when no entry was loaded above: the fields then still hold their old text, and the
    // new snapshot makes it count as untouched, so _save_server does not add it as a server.
    _form_shown = _form_values();
}

settings::Record ServerListEditor::_form_values() const {
    return {{"name", _name->text().toStdString()},
            {"type", _type->currentIndex()},
            {"config", _current_form()->get_config()}};
}

// The returned layout has no parent yet, so the caller must add it to one of its own. Each call
// makes another pair of buttons, so call it once per editor.
QBoxLayout* ServerListEditor::make_list_column() {
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_list, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(4);
    auto* add = make_button("+ Add", ButtonRole::Primary, _host);
    auto* remove = make_button("Remove", ButtonRole::Danger, _host);
    connect(add, &QPushButton::clicked, this, &ServerListEditor::_add_server);
    connect(remove, &QPushButton::clicked, this, &ServerListEditor::_remove_server);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    return column;
}

// Also to be called once: it places the single _stack, _test_button and _save_button made in the
// constructor. The scroll area takes over _stack as its child.
QBoxLayout* ServerListEditor::make_fields_column() {
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* rows = new QFormLayout();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(10);
    rows->setHorizontalSpacing(FORM_COLUMN_GAP);
    rows->addRow(new FormLabel("Name:", _name, _host), _name);
    rows->addRow(new FormLabel("Type:", _type, _host), _type);
    column->addLayout(rows);
    auto* scroll = new QScrollArea(_host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from the type selector straight to the form's first field.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(_stack);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(_test_button);
    buttons->addWidget(_save_button);
    column->addLayout(buttons);
    return column;
}

void ServerListEditor::_refresh_list() {
    _list->clear();
    const auto servers = _record.find("upload_servers");
    // A record without an array of servers gives an empty list.
    if (servers == _record.end() || !servers->is_array())
        return;
    const std::string active = upload::text_or(_record, "active_server_id", "");
    for (const auto& entry : *servers) {
        // Skipped entries make row numbers differ from array positions: with an object, a number
        // and an object, row 1 is array element 2. That is why each item carries its id and the
        // other methods look entries up by it.
        if (!entry.is_object())
            continue;
        const std::string id = id_of(entry);
        auto* item = new QListWidgetItem(qstring(upload::text_or(entry, "name", "Unnamed")) + "\n" +
                                         type_label(type_of(entry)));
        item->setData(Qt::UserRole, qstring(id));
        // id_of gives an empty string for an entry without an id, so without the first test such
        // entries would be marked active whenever no active server is set.
        if (!active.empty() && id == active)
            item->setIcon(active_marker());
        _list->addItem(item);
    }
}

void ServerListEditor::_on_row_changed(int row) {
    // Row -1 means no current item, as when _refresh_list clears the list. _editing_id and the
    // fields stay as they are until the caller selects a row or resets the id.
    if (row < 0)
        return;
    const std::string id = _list->item(row)->data(Qt::UserRole).toString().toStdString();
    if (const auto* entry = find_server(_record, id)) {
        _editing_id = id;
        _load_entry(*entry);
    }
}

void ServerListEditor::_load_entry(const upload::ServerEntry& entry) {
    _name->setText(qstring(upload::text_or(entry, "name", "")));
    const int index = type_index(type_of(entry));
    if (index < 0)
        return;
    // The type is set before the snapshot below, because _form_values reads the form of the
    // selected type. The change also brings that form to the front of the stack.
    _type->setCurrentIndex(index);
    _forms[index]->load_config(entry);
    _form_shown = _form_values();
}

// _record is replaced only after `change` succeeded, so a failed save leaves the list and later
// lookups on the old state. A pointer that find_server gave into the old _record must not be used
// after a success.
bool ServerListEditor::_commit(settings::Record fresh,
                               const std::function<void(settings::Record&)>& change) {
    if (!store_or_warn(_host, "upload servers", [&] { change(fresh); }))
        return false;
    _record = std::move(fresh);
    return true;
}

void ServerListEditor::_add_server() {
    upload::ServerEntry entry = new_server_entry();
    // settings::add_server returns the id from inside the callback, and it is kept here so that
    // the new row can be selected and loaded afterwards.
    std::string id;
    if (!_commit(settings::load_settings(),
                 [&](settings::Record& fresh) { id = settings::add_server(fresh, entry); }))
        return;
    _refresh_list();
    _select(id);
    emit servers_changed();
}

// Works by way of currentRowChanged, which is not emitted for a row that is already current.
// Callers therefore run _refresh_list first, which leaves no current row. An unknown id selects
// nothing.
void ServerListEditor::_select(const std::string& id) {
    for (int row = 0; row < _list->count(); ++row)
        if (_list->item(row)->data(Qt::UserRole).toString() == qstring(id))
            _list->setCurrentRow(row);
}

void ServerListEditor::_remove_server() {
    const QListWidgetItem* item = _list->currentItem();
    if (!item)
        return;
    // Copied out of the item, because _refresh_list deletes the items.
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    if (!_commit(settings::load_settings(),
                 [&](settings::Record& fresh) { settings::remove_server(fresh, id); }))
        return;
    _refresh_list();
    // The fields keep the removed server's text. With the id gone, a save does nothing while they
    // are untouched and adds a new server once they were edited.
    _editing_id.reset();
    emit servers_changed();
}

ServerForm* ServerListEditor::_current_form() const {
    // The index is never -1 here: the constructor adds the types before anything asks for a form,
    // and no code removes them.
    return _forms[static_cast<std::size_t>(_type->currentIndex())];
}

std::optional<upload::ServerEntry> ServerListEditor::_form_config(const settings::Record& record) {
    ServerForm* form = _current_form();
    if (!form->check())
        return std::nullopt;
    // A save passes the newly loaded record, so the kept headers come from the entry as the file
    // holds it now; a test passes the list's own _record.
    const auto* edited = _editing_id ? find_server(record, *_editing_id) : nullptr;
    upload::ServerEntry config = with_kept_headers(form->get_config(), edited);
    // Checked after the merge, so a kept header that the form did not supply can be the one
    // refused.
    if (const auto bad = bad_header_name(config)) {
        form->show_note("headers", QString("This server's header \"%1\" cannot be sent: a "
                                           "header name may not contain spaces or a colon.")
                                       .arg(qstring(*bad)));
        return std::nullopt;
    }
    return config;
}

// With no entry selected, what was typed into the form (before "+ Add", say) is a new
// server and is added, so it is never dropped; fields nobody touched (those of a server just
// removed) add nothing.
void ServerListEditor::_save_server() {
    if (!_editing_id && !has_unsaved_edits())
        return;
    settings::Record fresh = settings::load_settings();
    const auto config = _form_config(fresh);
    if (!config)
        return;
    const QString typed = _name->text().trimmed();
    // A name of blanks only is stored as "Unnamed", and "  Web " as "Web".
    const QString name = typed.isEmpty() ? QStringLiteral("Unnamed") : typed;
    upload::ServerEntry entry = upload::ServerEntry::object();
    if (_editing_id)
        entry["id"] = *_editing_id;
    entry["name"] = name.toStdString();
    entry.update(*config);
    std::string id = _editing_id.value_or("");
    // A new server gets its id from add_server, so it can be made active only afterwards, which
    // takes a second save. For an existing one the active id is set first, so that the save made
    // by replace_server includes it.
    if (!_commit(std::move(fresh), [&](settings::Record& record) {
            if (id.empty()) {
                id = settings::add_server(record, entry);
                record["active_server_id"] = id;
                settings::save_settings(record);
            } else {
                record["active_server_id"] = id;
                settings::replace_server(record, std::move(entry));
            }
        }))
        return;
    _refresh_list();
    // Reloads the entry from the stored record: the fields show the trimmed name, the snapshot
    // matches again, and a server just added gets its _editing_id, so the next save replaces it.
    _select(id);
    emit servers_changed();
    show_message(_host, QMessageBox::Information, "Saved",
                 QString("Server \"%1\" saved and set as active.").arg(name));
}

void ServerListEditor::_test_connection() {
    if (_test.running())
        return;
    const auto config = _form_config(_record);
    if (!config)
        return;
    // The busy look starts only once the test runs; after a failed start no finished signal would
    // be there to end it.
    if (!_test.start(*config)) {
        show_message(_host, QMessageBox::Warning, "Failed",
                     "Connection failed:\nThe connection test could not be started.");
        return;
    }
    _set_busy(true);
}

void ServerListEditor::_on_test_finished(const upload::UploadResult& result) {
    // Done before either box opens, so the button and cursor are back to normal behind it.
    _set_busy(false);
    if (result.success)
        show_message(_host, QMessageBox::Information, "Success",
                     QString("Connection successful!\n%1%2\nTime: %3ms")
                         .arg(_texts.test_url_label, qstring(result.url))
                         .arg(result.elapsed_ms));
    else {
        log::get("glimbrel.settings")->warn("Connection test failed: {}", result.error);
        upload::show_failure_box(_host, "Failed", "Connection failed:", qstring(result.error));
    }
}

void ServerListEditor::cancel_test() {
    _test.cancel();
    // A dropped result does not reach _on_test_finished, so the busy look has to be ended here.
    _set_busy(false);
}

// The cursor is set on the host, so child widgets without a cursor of their own show it too. Only
// the test button is disabled; editing and saving go on during a test.
void ServerListEditor::_set_busy(bool busy) {
    _test_button->setEnabled(!busy);
    _test_button->setText(busy ? "Testing..." : TEST_TEXT);
    if (busy)
        _host->setCursor(Qt::BusyCursor);
    else
        _host->unsetCursor();
}

} // namespace glimbrel::settings_ui
