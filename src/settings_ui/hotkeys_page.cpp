/*
 * Builds the page where the capture hotkeys are recorded, reset and saved, above a fixed list of
 * the editor's keys. The constructor makes one row for each entry of ROWS, and reload() fills the
 * rows from a settings record. Edits and resets stay in the rows until _save() writes them. _shown
 * holds the row texts as last loaded or saved, and has_unsaved_edits() compares the rows with it,
 * so code that loads or stores the rows must refresh it afterwards.
 */
#include "settings_ui/hotkeys_page.h"

#include "capture/desktop_shortcuts.h"
#include "core/logging.h"
#include "hotkeys/hotkey_capture.h"
#include "hotkeys/hotkey_ids.h"
#include "hotkeys/hotkey_row.h"
#include "platform/hotkeys.h"
#include "settings_ui/dialog_style.h"
#include "settings_ui/page_frame.h"
#include "settings_ui/saving.h"
#include "upload/server_entry.h"
#include "widgets/running_controller.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {
namespace {

// The id leads to the hotkey's definition, which supplies the settings key and the default; the
// label is the text shown for it.
struct Row {
    int id;
    const char* label;
};

constexpr Row ROWS[] = {
    {hotkeys::HOTKEY_REGION, "Region Capture:"},
    {hotkeys::HOTKEY_FULLSCREEN, "Full Screen:"},
    {hotkeys::HOTKEY_UPLOAD_REGION, "Quick Upload:"},
    {hotkeys::HOTKEY_WINDOW, "Window Capture:"},
    {hotkeys::HOTKEY_ACTIVE_WINDOW, "Active Window:"},
    {hotkeys::HOTKEY_SCROLLING, "Scrolling Capture:"},
};

// An id without a definition gets the first one, so a new entry in ROWS needs its counterpart in
// HOTKEYS, or its row would edit the first hotkey's setting.
const hotkeys::HotkeyDefinition& definition(int id) {
    for (const auto& hotkey : hotkeys::HOTKEYS)
        if (hotkey.id == id)
            return hotkey;
    return hotkeys::HOTKEYS.front();
}

// Display text only: changing a key here does not change what the editor does.
constexpr const char* EDITOR_SHORTCUTS =
    "A = Arrow    L = Line    R = Rectangle    E = Ellipse\n"
    "P = Pen    M = Highlighter    T = Text    Shift+T = Bold Text\n"
    "B = Blur    C = Crop    N = Numbering\n"
    "\n"
    "Ctrl+C = Copy    Ctrl+S = Save    Ctrl+U = Upload\n"
    "Ctrl+Z = Undo    Ctrl+Y = Redo    Delete = Remove\n"
    "Ctrl+0 = Fit    Ctrl+1 = 100%    Ctrl+/- = Zoom\n"
    "Arrow Keys = Nudge 1px    Shift+Arrows = Nudge 10px\n"
    "\n"
    "Hold Shift = Straight lines, squares, circles\n"
    "Hold Ctrl = Filled shapes    Hold Alt = Draw from center";

// The stretch takes the spare width and pushes the button to the right. The layout comes back
// without an owner; the caller's addLayout() gives it one.
QHBoxLayout* right_aligned(QWidget* button) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(button);
    return row;
}

} // namespace

HotkeysPage::HotkeysPage(const settings::Record& record, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* layout =
        frame_page(this, "Hotkeys", "Global keyboard shortcuts for screen capture");

    auto* global = new QGroupBox("Global Hotkeys", this);
    auto* rows = new QVBoxLayout(global);
    rows->setSpacing(10);
    auto* note = new QLabel("Click a hotkey field, then press your desired key combination.\n"
                            "Hotkeys require at least one modifier (Ctrl, Alt, Shift).",
                            global);
    note->setWordWrap(true);
    note->setStyleSheet("color: #777; font-size: 11px;");
    rows->addWidget(note);
    // Where the desktop decides, the recorded combination is only asked for.
    QVariantMap assigned;
    widgets::ask_controller("desktop_assigned_hotkeys", Q_RETURN_ARG(QVariantMap, assigned));
    for (const Row& row : ROWS) {
        const auto& hotkey = definition(row.id);
        auto* widget = new hotkeys::HotkeyRow(hotkey.settings_key, row.label,
                                              QString::fromLatin1(hotkey.default_text), global);
        rows->addWidget(widget);
        // The group box owns the row and _rows only points at it. The order is that of ROWS, and
        // _values() depends on it staying the same.
        _rows.push_back(widget);
        // With an empty map the rows get no line about the desktop. In a filled one, a missing key
        // reads as an empty string, and the line says that no keys were assigned.
        if (!assigned.isEmpty()) {
            const QString given = assigned.value(hotkey.settings_key).toString();
            auto* desktop = new QLabel(given.isEmpty() ? "The desktop assigned no keys."
                                                       : "The desktop assigned: " + given,
                                       global);
            desktop->setStyleSheet("color: #888; font-size: 11px;");
            rows->addWidget(desktop);
        }
    }
    auto* reset = make_button("Reset to Defaults", ButtonRole::Danger, global);
    connect(reset, &QPushButton::clicked, this, &HotkeysPage::_reset_to_defaults);
    rows->addLayout(right_aligned(reset));
    layout->addWidget(global);
    // The recorded combinations stay kept for desktops that honour them.
    if (!platform::create_global_hotkeys()->available())
        layout->addWidget(new capture::DesktopShortcutsCard(this));

    auto* editor = new QGroupBox("Editor Shortcuts", this);
    auto* editor_layout = new QVBoxLayout(editor);
    auto* shortcuts = new QLabel(EDITOR_SHORTCUTS, editor);
    shortcuts->setTextFormat(Qt::PlainText);
    shortcuts->setStyleSheet("font-family: 'Consolas'; font-size: 11px; color: #888;");
    editor_layout->addWidget(shortcuts);
    layout->addWidget(editor);
    layout->addStretch(1);

    auto* save = make_button("Save Hotkeys", ButtonRole::Primary, this);
    connect(save, &QPushButton::clicked, this, &HotkeysPage::_save);
    layout->addLayout(right_aligned(save));
    // Needs the finished rows, so it comes last. It also sets _shown, so a new page starts without
    // unsaved edits.
    reload(record);
}

void HotkeysPage::reload(const settings::Record& record) {
    // A missing "hotkeys" member, or one that is not an object, counts as an empty object, and the
    // lookups below then have only the defaults to offer.
    const auto stored = record.find("hotkeys");
    const settings::Record configured =
        stored != record.end() && stored->is_object() ? *stored : settings::Record::object();
    for (hotkeys::HotkeyRow* row : _rows) {
        const std::string key = row->action_name().toStdString();
        for (const auto& hotkey : hotkeys::HOTKEYS)
            if (key == hotkey.settings_key)
                row->button()->set_hotkey(
                    QString::fromStdString(upload::text_or(configured, key, hotkey.default_text)));
    }
    // Read back from the rows and not from the record, so a text that a row presents differently
    // from the stored one does not count as an edit.
    _shown = _values();
}

bool HotkeysPage::has_unsaved_edits() const {
    // Compares texts position by position, so a key that is changed and then put back leaves
    // nothing unsaved.
    return _values() != _shown;
}

QStringList HotkeysPage::_values() const {
    QStringList values;
    for (const hotkeys::HotkeyRow* row : _rows)
        values << row->hotkey();
    return values;
}

// Leaves the settings and _shown alone: a reset that changes a row counts as an unsaved edit until
// _save() stores it.
void HotkeysPage::_reset_to_defaults() {
    for (hotkeys::HotkeyRow* row : _rows)
        for (const auto& hotkey : hotkeys::HOTKEYS)
            if (row->action_name() == hotkey.settings_key)
                row->button()->set_hotkey(hotkey.default_text);
}

void HotkeysPage::_save() {
    // Loaded afresh, not taken from the record the page was built with, so that other settings
    // saved since then are not overwritten with old values.
    settings::Record record = settings::load_settings();
    // A reference into the record, so the edits below land in what is saved. A missing member is
    // created as null here, and the next check turns it into an object.
    auto& map = record["hotkeys"];
    if (!map.is_object())
        map = settings::Record::object();
    // An empty row stands for the id's default (none for the newer ids): nothing to store.
    for (const hotkeys::HotkeyRow* row : _rows)
        if (row->hotkey().isEmpty())
            map.erase(row->action_name().toStdString());
        else
            map[row->action_name().toStdString()] = row->hotkey().toStdString();
    // When storing fails, _shown keeps the old texts, so the edits still count as unsaved, and the
    // hotkeys are not registered again.
    if (!store_or_warn(this, "hotkeys", [&] { settings::save_settings(record); }))
        return;
    _shown = _values();
    // The settings are already stored at this point, so an exception from registering is logged
    // and does not undo the save.
    try {
        widgets::ask_controller("reregister_hotkeys");
    } catch (const std::exception& e) {
        log::get("glimbrel.settings_dialog")
            ->error("Could not register the hotkeys again: {}", log::describe(e));
    }
    show_message(this, QMessageBox::Information, "Saved",
                 "Hotkeys saved. Changes take effect immediately.");
}

} // namespace glimbrel::settings_ui
