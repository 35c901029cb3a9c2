// The settings dialog: the sidebar, the Preferences page saved and read back, the Hotkeys
// page made live through the running controller, pages of two open dialogs that do not
// undo each other, the Account page's error label and the About page's hand-over.
#include "core/build_info.h"
#include "hotkeys/hotkey_capture.h"
#include "hotkeys/hotkey_row.h"
#include "settings_ui/account_section.h"
#include "settings_ui/nav_button.h"
#include "settings_ui/preferences_page.h"
#include "settings_ui/settings_dialog.h"
#include "widgets/running_controller.h"

#include "box_catcher.h"
#include "dialog_probe.h"
#include "full_disk.h"
#include "server_records.h"
#include "test_profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using glimbrel::settings_ui::NavButton;
using glimbrel::settings_ui::SettingsDialog;
using namespace glimbrel::test;
namespace settings = glimbrel::settings;

namespace {

// Each name is both a key in the settings file and the object name of its check box, so one list
// drives the widgets and the file checks. The redact_before_upload switch is left to a test of its
// own: it starts off, and switching it off here would prove nothing.
const QStringList SWITCH_KEYS = {"auto_copy_url",
                                 "show_notifications",
                                 "auto_copy_screenshot",
                                 "check_updates",
                                 "auto_install_updates",
                                 "capture_include_own_windows",
                                 "take_selection_on_release",
                                 "telemetry_enabled"};

// Changes the stored record with `change` and saves it.
template <typename Change> void store(Change&& change) {
    // The file is read afresh each time, so keys that `change` does not touch keep whatever a
    // dialog or an earlier test saved last.
    settings::Record record = settings::load_settings();
    change(record);
    settings::save_settings(record);
}

// The dialog has no parent and belongs to the caller, which lets a test keep two open at once. It
// is really shown because isVisible, as used for the banner and the account panel, is false inside
// a window that is not.
std::unique_ptr<SettingsDialog> open_dialog(int page = SettingsDialog::PREFERENCES) {
    auto dialog = std::make_unique<SettingsDialog>(nullptr, page);
    dialog->show();
    return dialog;
}

// Tests pick rows by position: 0 is region, 1 is fullscreen and 2 is upload_region. Reordering the
// rows on the page would make them record on the wrong hotkey.
QList<glimbrel::hotkeys::HotkeyRow*> hotkey_rows(QWidget* dialog) {
    return dialog->findChildren<glimbrel::hotkeys::HotkeyRow*>();
}

QStringList shown_hotkeys(QWidget* dialog) {
    QStringList shown;
    for (auto* row : hotkey_rows(dialog))
        shown << row->button()->text();
    return shown;
}

// Records a combination on a row the way a user does: click, then press the keys.
void record_hotkey(glimbrel::hotkeys::HotkeyRow* row, Qt::Key key,
                   Qt::KeyboardModifiers modifiers) {
    // The button has to be capturing before the key arrives, and one combination must end the
    // capture. A QVERIFY that fails in here marks the test as failed but returns from this helper
    // alone, so the calling test carries on.
    row->button()->click();
    QVERIFY(row->button()->capturing());
    QTest::keyClick(row->button(), key, modifiers);
    QVERIFY(!row->button()->capturing());
}

} // namespace

// The running controller as the dialog reaches it: by name, through invokable methods.
class ControllerStandIn : public QObject {
    Q_OBJECT

  public:
    // Calls are kept in order, because holding the hotkeys back must come before giving them back.
    QStringList calls;
    // The hotkeys in the file when reregister_hotkeys ran.
    QString hotkeys_seen;

    // The file is read at the moment of the call, so a dialog that registered before saving would
    // leave the old combinations in hotkeys_seen.
    Q_INVOKABLE void reregister_hotkeys() {
        calls << "reregister";
        hotkeys_seen = dumped(stored()["hotkeys"]);
    }
    // The leading underscore belongs to the name the call is looked up by; renaming the method
    // would break the call at run time, not at compile time.
    Q_INVOKABLE void _register_hotkeys() { calls << "register"; }
    Q_INVOKABLE void _unregister_hotkeys() { calls << "unregister"; }
};

// One profile serves the whole class, so the settings file lives on from test to test. A test that
// depends on a key init does not reset has to store it first.
class TestSettingsDialog : public QObject {
    Q_OBJECT

    TestProfile profile_;

  private slots:
    // Qt Test calls this before each test and before each data row. Keys not named here carry
    // over, for example save_dir and the switches.
    void init() {
        store([](settings::Record& record) {
            const settings::Record defaults = settings::default_settings();
            for (const char* key : {"hotkeys", "jpeg_quality", "image_format"})
                record[key] = defaults[key];
            // An emptied list does not mean a dialog without servers: later tests count one entry
            // ahead of their own, so a single "+ Add" makes two and a server added from outside
            // lands in row 1.
            record["upload_servers"] = settings::Record::array();
        });
        qApp->setProperty(glimbrel::widgets::CONTROLLER_PROPERTY, QVariant());
    }

    void opens_on_the_requested_page_data() {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 5; ++page)
            QTest::addRow("page %d", page) << page;
    }
    void opens_on_the_requested_page() {
        QFETCH(int, page);
        auto dialog = open_dialog(page);
        QCOMPARE(dialog->windowTitle(), QString("Glimbrel Settings"));
        QCOMPARE(dialog->current_page(), page);
        const auto nav = dialog->findChildren<NavButton*>();
        QCOMPARE(nav.size(), 5);
        // The sidebar buttons are in page order and exactly one is active, the one whose position
        // equals the page number.
        for (int i = 0; i < nav.size(); ++i)
            QCOMPARE(nav[i]->is_active(), i == page);
        // A click on another sidebar button moves there.
        const int other = (page + 1) % 5;
        // The neighbour wraps around, so page 4 leads to (4 + 1) % 5 = 0 and the five rows
        // together reach each page once by a click.
        nav[other]->click();
        QCOMPARE(dialog->current_page(), other);
        QVERIFY(nav[other]->is_active() && !nav[page]->is_active());
    }

    void sidebar_labels() {
        auto dialog = open_dialog();
        QStringList labels;
        for (auto* button : dialog->findChildren<NavButton*>())
            labels << button->text();
        // Spaces and symbol are part of the button text and are compared too. The escapes stand in
        // narrow literals, so fromUtf8 has to decode their bytes.
        QCOMPARE(labels, QStringList({QString::fromUtf8("  \u2699  Preferences"),
                                      QString::fromUtf8("  \u2191  Upload"),
                                      QString::fromUtf8("  \u2328  Hotkeys"),
                                      QString::fromUtf8("  \u2605  Account"),
                                      QString::fromUtf8("  \u2139  About")}));
    }

    void preferences_are_saved_and_read_back() {
        const std::string folder = (profile_.root() / "shots").string();
        store([&](settings::Record& record) { record["save_dir"] = folder; });
        auto dialog = open_dialog();
        auto* save_dir = field(dialog.get(), "save_dir");
        QCOMPARE(save_dir->text(), QString::fromStdString(folder));
        // The folder cannot be typed, so it changes through the picker behind "Browse...".
        QVERIFY(save_dir->isReadOnly());
        auto* format = dialog->findChild<QComboBox*>("image_format");
        // The entry is found by its text, so the order of the list does not matter here. The file
        // later holds "jpg" and not this label.
        format->setCurrentIndex(format->findText("JPEG (smaller)"));
        // 75 lies inside the allowed 50 to 100 and is not the fallback 92, so finding it in the
        // file shows that the edit was saved.
        dialog->findChild<QSpinBox*>("jpeg_quality")->setValue(75);
        for (const QString& key : SWITCH_KEYS)
            dialog->findChild<QCheckBox*>(key)->setChecked(false);
        // The catcher has to be in place before the click, since the message box opens while the
        // click is being handled and is counted right after it.
        BoxCatcher boxes;
        click(dialog.get(), "Save Changes");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QString("Saved"));
        QCOMPARE(boxes.seen[0].text, QString("Preferences saved."));

        const settings::Record file = stored();
        QCOMPARE(dumped(file["save_dir"]), dumped(folder));
        QCOMPARE(dumped(file["image_format"]), QString("\"jpg\""));
        QCOMPARE(dumped(file["jpeg_quality"]), QString("75"));
        for (const QString& key : SWITCH_KEYS)
            QCOMPARE(dumped(file[key.toStdString()]), QString("false"));

        // The first dialog is still open, but this one fills its widgets from the file, so the
        // checks below cover reading as well as writing.
        auto again = open_dialog();
        QCOMPARE(again->findChild<QComboBox*>("image_format")->currentText(),
                 QString("JPEG (smaller)"));
        QCOMPARE(again->findChild<QSpinBox*>("jpeg_quality")->value(), 75);
        for (const QString& key : SWITCH_KEYS)
            QVERIFY(!again->findChild<QCheckBox*>(key)->isChecked());
    }

    // Redacting before uploads starts off; the language list holds the installed ones, and a
    // language set in the file that is not installed stays chosen until the user picks another.
    void text_in_pictures_preferences() {
        auto dialog = open_dialog();
        auto* redact = dialog->findChild<QCheckBox*>("redact_before_upload");
        QVERIFY(!redact->isChecked());
        auto* language = dialog->findChild<QComboBox*>("ocr_language");
        // The entry's data holds the language code, apart from the text shown to the user; the
        // code is what the settings file stores.
        QCOMPARE(language->currentData().toString(), QString("eng"));
        redact->setChecked(true);
        BoxCatcher boxes;
        click(dialog.get(), "Save Changes");
        QCOMPARE(dumped(stored()["redact_before_upload"]), QString("true"));

        store([](settings::Record& record) { record["ocr_language"] = "klingon"; });
        auto again = open_dialog();
        auto* chosen = again->findChild<QComboBox*>("ocr_language");
        // The unknown code is still offered and selected, with a note in its label, so opening the
        // page does not quietly switch the language.
        QCOMPARE(chosen->currentText(), QString("klingon (not installed)"));
        // findData gives -1 when nothing matches, so this checks that the installed language is
        // listed beside the missing one.
        QVERIFY(chosen->findData("eng") >= 0);
        // The switch saved by the first dialog is still on, because store changed one key and
        // wrote the rest back as it was.
        QVERIFY(again->findChild<QCheckBox*>("redact_before_upload")->isChecked());

        // A record without the key shows the switch off as well.
        const glimbrel::settings_ui::PreferencesPage page(settings::Record::object());
        QVERIFY(!page.findChild<QCheckBox*>("redact_before_upload")->isChecked());
    }

    // A save that fails on a full disk says so and leaves the file as it was; once there is
    // room again the same save goes through.
    void preferences_on_a_full_disk_are_not_said_saved() {
        FullDisk disk(profile_.user_dir());
        if (!disk.mounted())
            QSKIP(disk.error().c_str());
        // The order matters: 80 is stored while there is room, and the disk is filled after the
        // dialog has opened, which leaves the save as the write that fails.
        store([](settings::Record& record) { record["jpeg_quality"] = 80; });
        // The whole text of the file is kept, so an emptied or half-written file would be noticed
        // as well as a changed quality.
        const std::string before = settings_file();
        auto dialog = open_dialog();
        dialog->findChild<QSpinBox*>("jpeg_quality")->setValue(60);
        disk.fill();
        BoxCatcher boxes;
        click(dialog.get(), "Save Changes");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
        // The message must carry the system's reason; if it does not, the text that was shown is
        // printed with the failure.
        QVERIFY2(boxes.seen[0].text.contains("No space left on device"),
                 qPrintable(boxes.seen[0].text));
        QCOMPARE(settings_file(), before);

        disk.make_room();
        // The value is not entered again, so the failed save must have left 60 in the spin box.
        click(dialog.get(), "Save Changes");
        // The catcher keeps the box of the failed save at index 0, so the one from the second
        // attempt is at index 1.
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text, QString("Preferences saved."));
        QCOMPARE(dumped(stored()["jpeg_quality"]), QString("60"));
    }

    // "Browse..." puts the chosen folder into "Save to:"; a cancelled picker keeps the old one.
    void browse_for_the_save_folder_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void browse_for_the_save_folder() {
        QFETCH(bool, choose);
        const QString folder = QString::fromStdString((profile_.root() / "shots").string());
        const QString picked = QString::fromStdString(scratch_dir("picked").string());
        store([&](settings::Record& record) { record["save_dir"] = folder.toStdString(); });
        auto dialog = open_dialog();
        QString title;
        // The click on "Browse..." does not return while the picker is open. The timer keeps
        // firing in the picker's own event loop, which is the one chance to operate it; it looks
        // again every 20 ms until the picker is there.
        QTimer picker;
        picker.setInterval(20);
        connect(&picker, &QTimer::timeout, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The cast gives null both when no modal window is open yet and when it is not a file
            // dialog; the next tick then tries again.
            if (!files)
                return;
            title = files->windowTitle();
            if (choose) {
                // The name field is found by the object name it has in Qt's own file dialog, so
                // this relies on that dialog and not on the platform's native one.
                files->findChild<QLineEdit*>("fileNameEdit")->setText(picked);
                // accept is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs through the cast.
                static_cast<QDialog*>(files)->accept();
            } else {
                files->reject();
            }
        });
        picker.start();
        click(dialog.get(), "Browse...");
        // The title is set by the timer alone, so an empty one would mean that no picker ever came
        // up.
        QCOMPARE(title, QString("Select Save Directory"));
        QCOMPARE(field(dialog.get(), "save_dir")->text(), choose ? picked : folder);
    }

    // Numbers go to the nearest end of 50 to 100: 10 becomes 50 and 150 becomes 100. Text in place
    // of a number gives 92, not an end of the range, and an unknown format such as "gif" is shown
    // as PNG.
    void stored_values_out_of_range_are_shown_clamped_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("format_shown");
        QTest::newRow("too low") << "10" << 50 << "\"jpg\""
                                 << "JPEG (smaller)";
        QTest::newRow("too high") << "150" << 100 << "\"png\""
                                  << "PNG (lossless)";
        QTest::newRow("not a number") << "\"best\"" << 92 << "\"gif\""
                                      << "PNG (lossless)";
    }
    void stored_values_out_of_range_are_shown_clamped() {
        QFETCH(QString, quality);
        QFETCH(int, shown);
        QFETCH(QString, format);
        QFETCH(QString, format_shown);
        store([&](settings::Record& record) {
            // The columns hold JSON text, so a row can store a value of the wrong type, such as
            // the string "best" for the quality.
            record["jpeg_quality"] = settings::Record::parse(quality.toStdString());
            record["image_format"] = settings::Record::parse(format.toStdString());
        });
        auto dialog = open_dialog();
        QCOMPARE(dialog->findChild<QSpinBox*>("jpeg_quality")->value(), shown);
        QCOMPARE(dialog->findChild<QComboBox*>("image_format")->currentText(), format_shown);
        BoxCatcher boxes;
        click(dialog.get(), "Save Changes");
        // Saving without an edit writes what is shown, so a stored 10 turns into 50 in the file.
        // The next row is not affected, since init puts the defaults back.
        QCOMPARE(dumped(stored()["jpeg_quality"]), QString::number(shown));
    }

    void saved_hotkeys_are_registered_at_once() {
        ControllerStandIn controller;
        qApp->setProperty(glimbrel::widgets::CONTROLLER_PROPERTY,
                          QVariant::fromValue<QObject*>(&controller));
        store([](settings::Record& record) {
            record["hotkeys"] = {{"region", "Ctrl+Shift+R"}, {"open_clipboard", "Ctrl+Alt+9"}};
        });
        auto dialog = open_dialog(SettingsDialog::HOTKEYS);
        // The file names just one of the hotkeys shown here. Fullscreen and upload_region come
        // from the defaults, and hotkeys without a default read "(none)". The stored
        // open_clipboard combination appears in none of the six rows.
        QCOMPARE(shown_hotkeys(dialog.get()),
                 QStringList(
                     {"Ctrl+Shift+R", "Ctrl+Alt+6", "Ctrl+Alt+7", "(none)", "(none)", "(none)"}));
        record_hotkey(hotkey_rows(dialog.get())[0], Qt::Key_K,
                      Qt::ControlModifier | Qt::AltModifier);
        // Recording held the global hotkeys back and gave them back.
        QCOMPARE(controller.calls, QStringList({"unregister", "register"}));

        BoxCatcher boxes;
        click(dialog.get(), "Save Hotkeys");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Hotkeys saved. Changes take effect immediately."));
        // The save merges the rows into the stored hotkeys: region is replaced, the unshown
        // open_clipboard is kept, and the two defaults on display are written out. The "(none)"
        // rows leave no key behind.
        const QString expected = dumped({{"region", "Ctrl+Alt+K"},
                                         {"open_clipboard", "Ctrl+Alt+9"},
                                         {"fullscreen", "Ctrl+Alt+6"},
                                         {"upload_region", "Ctrl+Alt+7"}});
        QCOMPARE(dumped(stored()["hotkeys"]), expected);
        QCOMPARE(controller.calls.last(), QString("reregister"));
        // Registration reads the file: the new combination was in it by then.
        QCOMPARE(controller.hotkeys_seen, expected);
    }

    void hotkeys_save_without_a_controller() {
        // The controller property was cleared by init, so neither the recording nor the save has
        // anyone to call, and the save must still succeed.
        auto dialog = open_dialog(SettingsDialog::HOTKEYS);
        record_hotkey(hotkey_rows(dialog.get())[1], Qt::Key_F9, Qt::ShiftModifier);
        BoxCatcher boxes;
        click(dialog.get(), "Save Hotkeys");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(dumped(stored()["hotkeys"]["fullscreen"]), QString("\"Shift+F9\""));
    }

    void reset_to_defaults_stores_nothing() {
        store([](settings::Record& record) {
            record["hotkeys"] = {{"region", "Ctrl+Shift+R"}, {"upload_region", "Alt+U"}};
        });
        const std::string before = settings_file();
        auto dialog = open_dialog(SettingsDialog::HOTKEYS);
        click(dialog.get(), "Reset to Defaults");
        // The reset changes the rows on screen: the first goes from Ctrl+Shift+R to Ctrl+Alt+5 and
        // the third from Alt+U to Ctrl+Alt+7.
        QCOMPARE(shown_hotkeys(dialog.get()), QStringList({"Ctrl+Alt+5", "Ctrl+Alt+6", "Ctrl+Alt+7",
                                                           "(none)", "(none)", "(none)"}));
        dialog->close();
        // Closing without "Save Hotkeys" must drop the reset, so the file is compared as a whole
        // with its text from before.
        QCOMPARE(settings_file(), before);
    }

    // Each page writes only its own keys into what the file holds by then.
    void two_dialogs_saving_different_pages() {
        // Both dialogs are open before either saves, so the first holds old hotkeys and an old
        // server list. Writing its whole record back would undo the second one's work.
        auto first = open_dialog();
        auto second = open_dialog();
        BoxCatcher boxes;
        second->switch_page(SettingsDialog::HOTKEYS);
        record_hotkey(hotkey_rows(second.get())[2], Qt::Key_U,
                      Qt::ControlModifier | Qt::AltModifier);
        click(second.get(), "Save Hotkeys");
        second->switch_page(SettingsDialog::UPLOAD);
        // Adding a server is stored at once, with no save button and no message box; the count of
        // two boxes below comes from the two saves.
        click(second.get(), "+ Add");
        // The first dialog still shows what it read at opening.
        first->findChild<QSpinBox*>("jpeg_quality")->setValue(60);
        click(first.get(), "Save Changes");
        QCOMPARE(boxes.seen.size(), 2);

        const settings::Record file = stored();
        QCOMPARE(dumped(file["jpeg_quality"]), QString("60"));
        QCOMPARE(dumped(file["hotkeys"]["upload_region"]), QString("\"Ctrl+Alt+U\""));
        QCOMPARE(file["upload_servers"].size(), std::size_t(2));
        QCOMPARE(dumped(file["upload_servers"][1]["name"]), QString("\"New Server\""));
    }

    // Another writer (the self-host wizard, another window or copy) changes the file: pages
    // the user has not touched show it at once; a page with edits keeps them, the banner
    // says so, and Reload shows the file.
    void pages_follow_the_file_until_edited() {
        auto dialog = open_dialog();
        auto* quality = dialog->findChild<QSpinBox*>("jpeg_quality");
        auto* banner = dialog->findChild<QWidget*>("changed_banner");
        QVERIFY(!banner->isVisible());
        std::string added;
        store([&](settings::Record& record) {
            record["jpeg_quality"] = 70;
            settings::Record entry = {{"name", "Dashboard"}, {"type", "http"}};
            // The id returned here is what marks the new server as active in the same write, so
            // the dialog never sees the entry without its mark.
            added = settings::add_server(record, entry);
            record["active_server_id"] = added;
        });
        // News of the change arrives through the event loop, so the value is polled until it is
        // there or the wait times out. Once it is, the server list is checked without waiting.
        QTRY_COMPARE(quality->value(), 70);
        QCOMPARE(server_rows(dialog.get()).last(), QString("Dashboard\nCustom HTTP API"));
        QCOMPARE(marked_rows(dialog.get()), QList<int>({1}));
        QVERIFY(!banner->isVisible());

        // This edit is not saved. From here on the page counts as edited and must not take values
        // from the file.
        quality->setValue(55);
        store([](settings::Record& record) {
            record["jpeg_quality"] = 65;
            record["hotkeys"] = {{"region", "Ctrl+Alt+8"}};
        });
        // One write changed two pages: Preferences keeps the user's 55 and raises the banner,
        // while the untouched Hotkeys page moves on to Ctrl+Alt+8.
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(quality->value(), 55);
        QCOMPARE(shown_hotkeys(dialog.get()).first(), QString("Ctrl+Alt+8"));

        click(banner, "Reload");
        // Reload throws the edit away: 65 is the file's value, not the 55 that was entered.
        QCOMPARE(quality->value(), 65);
        QVERIFY(!banner->isVisible());
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(added));

        // So do the server fields.
        dialog->switch_page(SettingsDialog::UPLOAD);
        // The row is selected before typing, so the name field belongs to the added server.
        server_list(dialog.get())->setCurrentRow(1);
        type_into(dialog.get(), "server_name", "Renamed here");
        store([](settings::Record& record) { record["jpeg_quality"] = 66; });
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("server_name")->text(), QString("Renamed here"));
        // Whether a page follows is decided page by page. After Reload, Preferences has no edits
        // again and takes the 66, while the typed server name stays as it is.
        QCOMPARE(quality->value(), 66);
    }

    void account_page_hosts_the_account_panel() {
        auto dialog = open_dialog(SettingsDialog::ACCOUNT);
        auto* panel = dialog->findChild<glimbrel::settings_ui::AccountSection*>();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        // The error label must not exist at all when the panel comes up; a hidden one would be
        // found by its name and fail this check.
        QVERIFY(!dialog->findChild<QLabel*>("account_error"));
    }

    void about_page_hands_its_buttons_on() {
        auto dialog = open_dialog(SettingsDialog::ABOUT);
        auto* details = dialog->findChild<QLabel*>("about_details");
        // The start and the end of the text are checked and the middle is left open, so other
        // details can change without touching this test.
        QVERIFY(details->text().startsWith(QString("Version: %1\n").arg(glimbrel::APP_VERSION)));
        QVERIFY(details->text().endsWith(
            "Website: " + QUrl(QString::fromStdString(glimbrel::api_base())).host()));
        // The spies are attached before the clicks because a signal sent earlier would not be
        // counted. The dialog answers these buttons with signals, leaving the work to whoever is
        // connected.
        QSignalSpy updates(dialog.get(), &SettingsDialog::check_for_updates_requested);
        QSignalSpy tutorial(dialog.get(), &SettingsDialog::replay_tutorial_requested);
        click(dialog.get(), "Check for Updates");
        click(dialog.get(), "Replay Tutorial");
        QCOMPARE(updates.count(), 1);
        // The signal carries the button that was clicked, so the receiver knows which widget the
        // request came from.
        QCOMPARE(updates[0][0].value<QPushButton*>(), button(dialog.get(), "Check for Updates"));
        QCOMPARE(tutorial.count(), 1);
    }
};

// The tests need a full QApplication: they set a property on qApp and ask it for the active modal
// window.
QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
