// "Upload Settings": the list with its active marker, add, remove, save and change of type;
// every write merges into a freshly loaded record, and secrets go to the credential store.
#include "core/build_info.h"
#include "core/logging.h"
#include "settings_ui/upload_config_dialog.h"

#include "box_catcher.h"
#include "dialog_probe.h"
#include "server_records.h"
#include "test_profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using glimbrel::settings_ui::UploadConfigDialog;
using namespace glimbrel::test;
namespace settings = glimbrel::settings;

namespace {

// Both ids are drawn once, when the program starts, so the entries that init() stores before each
// test keep the same ids for the whole run. Lookups through stored_server() and comparisons with
// active_server_id rely on that.
const std::string SFTP_ID = unique_id("sftp");
const std::string FTP_ID = unique_id("ftp");

// Has the same ten keys, in the same order, as the entry "+ Add" creates, but with values filled
// in. The non-empty password gives a save something to replace.
settings::Record sftp_entry() {
    return {{"id", SFTP_ID},
            {"name", "Box"},
            {"type", "sftp"},
            {"host", "box.example"},
            {"port", 22},
            {"username", "me"},
            {"password", "old secret"},
            {"key_path", ""},
            {"remote_dir", "/srv"},
            {"url_prefix", "https://box.example/s"}};
}

// Has no remote_dir or url_prefix, although the FTP form shows both fields, so selecting this
// entry also covers keys that a stored record lacks.
settings::Record ftp_entry() {
    return {{"id", FTP_ID}, {"name", "Files"},  {"type", "ftp"},  {"host", "ftp.example"},
            {"port", 21},   {"username", "me"}, {"password", ""}, {"use_tls", false}};
}

// The caller owns the window, and it is destroyed at the end of the test. It is shown at once
// because checks such as isVisible() on a field's note fail for children of a hidden window.
std::unique_ptr<UploadConfigDialog> open_window() {
    auto dialog = std::make_unique<UploadConfigDialog>();
    dialog->show();
    return dialog;
}

// Row 0 is the built-in Glimbrel Cloud entry, so the servers from init() are row 1 (SFTP) and row
// 2 (FTP). The same numbers index the "upload_servers" array.
void select_row(QWidget* window, int row) {
    server_list(window)->setCurrentRow(row);
}

} // namespace

// Tests share one profile, whose settings init() rewrites before each of them. A test drives the
// window through its widgets and then reads the result back in two ways: stored() shows what the
// file holds, with secrets blanked, while settings::load_settings() gives the record with its
// secrets filled in. A check on a secret therefore needs both, one to show it is absent from the
// file and one to show it was kept.
class TestUploadConfigDialog : public QObject {
    Q_OBJECT

    TestProfile profile_;

  private slots:
    // The log goes into the profile so that secrets_go_to_the_credential_store_only() can search
    // it for the password it typed.
    void initTestCase() { glimbrel::log::log_to_file(profile_.root() / "glimbrel.log"); }

    // The SFTP entry is active at the start, so the marker is on row 1. A test that has to see a
    // save activate that entry stores the servers again with another active id.
    void init() { store_servers({sftp_entry(), ftp_entry()}, SFTP_ID); }

    void lists_servers_with_the_active_marker() {
        // The second entry has neither a name nor a type the window knows, which brings out both
        // fallback texts, "Unnamed" and "Unknown".
        store_servers({sftp_entry(), {{"id", "x"}, {"type", "webdav"}}}, SFTP_ID);
        auto window = open_window();
        QCOMPARE(window->windowTitle(), QString("Upload Settings"));
        QCOMPARE(server_rows(window.get()), QStringList({"Glimbrel Cloud\nCustom HTTP API",
                                                         "Box\nSFTP / SSH", "Unnamed\nUnknown"}));
        // Marker and selection are separate: row 1 carries the active marker while no row is
        // current.
        QCOMPARE(marked_rows(window.get()), QList<int>({1}));
        QCOMPARE(server_list(window.get())->currentRow(), -1);

        // Nothing is selected: Remove does nothing and says nothing.
        const std::string before = settings_file();
        BoxCatcher boxes;
        click(window.get(), "Remove");
        // Gives a box or a write that comes late from the event loop time to appear; without the
        // wait the two checks below could pass too early.
        QTest::qWait(100);
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(settings_file(), before);
    }

    // A server typed before "+ Add" is not dropped: Save with nothing selected adds it,
    // selected and active.
    void save_with_nothing_selected_adds_the_typed_server() {
        auto window = open_window();
        QCOMPARE(server_list(window.get())->currentRow(), -1);
        type_into(window.get(), "server_name", "Typed first");
        // The type comes before the URL because each type has its own form, and upload_url belongs
        // to the HTTP one.
        choose_type(window.get(), "Custom HTTP API");
        type_into(window.get(), "upload_url", "https://up.example/typed");
        // The catcher has to exist before the click, since Save opens its message box during it.
        BoxCatcher boxes;
        click(window.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Server \"Typed first\" saved and set as active."));

        const auto servers = stored()["upload_servers"];
        // Four entries: the built-in one, the two from init() and the typed one, which is appended
        // last and so gets row 3.
        QCOMPARE(servers.size(), std::size_t(4));
        const auto added = servers.back();
        QCOMPARE(dumped(added["name"]), QString("\"Typed first\""));
        QCOMPARE(dumped(added["upload_url"]), QString("\"https://up.example/typed\""));
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(added["id"]));
        QCOMPARE(server_list(window.get())->currentRow(), 3);
        QCOMPARE(marked_rows(window.get()), QList<int>({3}));

        // The next Save changes that entry instead of adding another.
        type_into(window.get(), "upload_url", "https://up.example/again");
        // The first save left row 3 selected, so this one takes the path for a selected entry and
        // the count stays at four.
        click(window.get(), "Save");
        QCOMPARE(stored()["upload_servers"].size(), std::size_t(4));
        QCOMPARE(dumped(stored()["upload_servers"].back()["upload_url"]),
                 QString("\"https://up.example/again\""));
    }

    // A server another window adds shows up, and the selection stays.
    void the_list_follows_other_windows() {
        auto window = open_window();
        select_row(window.get(), 1);
        // Writes the settings directly, as another window would, without touching the open one.
        store_servers(
            {sftp_entry(), ftp_entry(), {{"id", "more"}, {"name", "More"}, {"type", "s3"}}},
            SFTP_ID);
        // The list picks up the change from the event loop some time after the write, so the check
        // polls instead of comparing once.
        QTRY_COMPARE(server_rows(window.get()).size(), 4);
        QCOMPARE(server_list(window.get())->currentRow(), 1);
    }

    void builtin_entry_is_shown_without_its_upload_key() {
        auto window = open_window();
        select_row(window.get(), 0);
        QCOMPARE(window->findChild<QComboBox*>("server_type")->currentText(),
                 QString("Custom HTTP API"));
        QCOMPARE(field(window.get(), "upload_url")->text(),
                 QString::fromStdString(glimbrel::api_base() + "/files/upload"));
        // The field shows only an Authorization value, so it stays empty even in a build whose
        // built-in entry carries an upload key header.
        QCOMPARE(field(window.get(), "headers")->text(), QString());

        BoxCatcher boxes;
        click(window.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QString("Saved"));
        QCOMPARE(boxes.seen[0].text, QString("Server \"Glimbrel Cloud\" saved and set as active."));
        // The entry's headers survive the form: the upload key header of a keyed build is
        // written empty, a build without a key has none.
        QCOMPARE(dumped(stored_server("glimbrel")["headers"]),
                 QString(*glimbrel::upload_key() ? "{\"X-Upload-Key\":\"\"}" : "{}"));
        // Save also activates: init() had made the SFTP server active, and saving row 0 moves both
        // the stored id and the marker to the built-in entry.
        QCOMPARE(dumped(stored()["active_server_id"]), QString("\"glimbrel\""));
        QCOMPARE(marked_rows(window.get()), QList<int>({0}));
    }

    // The form edits only Authorization: a header it does not show, such as the key of a
    // self-hosted dashboard, stays with the entry through a save.
    void headers_the_form_does_not_show_survive_a_save() {
        const std::string id = unique_id("dashboard");
        store_servers({{{"id", id},
                        {"name", "Dashboard"},
                        {"type", "http"},
                        {"upload_url", "https://dash.example/api/upload.php"},
                        {"field_name", "file"},
                        {"headers", {{"X-Dashboard-Key", "dash-key-0042"}}},
                        {"response_url_key", "url"},
                        {"url_prefix", "https://dash.example/files"}}},
                      "glimbrel");
        auto window = open_window();
        select_row(window.get(), 1);
        QCOMPARE(field(window.get(), "headers")->text(), QString());
        // Typing a value adds a second header beside the hidden one. The comparison below uses
        // load_settings() because the values are needed, and it expects the old header first and
        // Authorization after it.
        type_into(window.get(), "headers", "Bearer abc");
        BoxCatcher boxes;
        click(window.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(dumped(settings::load_settings()["upload_servers"][1]["headers"]),
                 QString(R"({"X-Dashboard-Key":"dash-key-0042","Authorization":"Bearer abc"})"));
    }

    void add_stores_and_selects_a_new_server() {
        auto window = open_window();
        QSignalSpy changed(window.get(), &UploadConfigDialog::servers_changed);
        click(window.get(), "+ Add");
        // "+ Add" writes at once, without Save: one click gives one signal, and the entry is
        // already in the file when stored() is read below.
        QCOMPARE(changed.count(), 1);
        const QStringList rows = server_rows(window.get());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last(), QString("New Server\nSFTP / SSH"));
        QCOMPARE(server_list(window.get())->currentRow(), 3);
        QCOMPARE(window->findChild<QLineEdit*>("server_name")->text(), QString("New Server"));

        const auto servers = stored()["upload_servers"];
        auto added = servers.back();
        // The generated id differs from run to run, so only its length of 8 is checked. It is then
        // erased from this copy, which lets the rest be compared as a whole.
        QCOMPARE(QString::fromStdString(added["id"]).size(), 8);
        added.erase("id");
        QCOMPARE(dumped(added), dumped({{"name", "New Server"},
                                        {"type", "sftp"},
                                        {"host", ""},
                                        {"port", 22},
                                        {"username", ""},
                                        {"password", ""},
                                        {"key_path", ""},
                                        {"remote_dir", ""},
                                        {"url_prefix", ""}}));
        // Another server was active already.
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(SFTP_ID));
    }

    void change_of_type_keeps_the_id_and_activates() {
        // The built-in entry is made active first; with the state from init() the SFTP server
        // would be active already and the save would prove nothing about activation.
        store_servers({sftp_entry(), ftp_entry()}, "glimbrel");
        auto window = open_window();
        QSignalSpy changed(window.get(), &UploadConfigDialog::servers_changed);
        select_row(window.get(), 1);
        choose_type(window.get(), "Custom HTTP API");
        type_into(window.get(), "upload_url", "https://up.example/u");
        type_into(window.get(), "headers", "Bearer abc");
        // Blanks are typed and then cleared, so the name is empty when Save runs and the entry is
        // stored under the fallback "Unnamed".
        type_into(window.get(), "server_name", "  ");
        window->findChild<QLineEdit*>("server_name")->clear();
        BoxCatcher boxes;
        click(window.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Server \"Unnamed\" saved and set as active."));
        QCOMPARE(changed.count(), 1);

        // Same place, same id, only the new type's keys; the header value is not in the file.
        const auto servers = stored()["upload_servers"];
        // Compares the whole entry, so a leftover SFTP key such as host or port would fail here,
        // as would a changed key order. The empty Authorization value shows that the header's name
        // stays in the file while its value goes elsewhere.
        QCOMPARE(dumped(servers[1]), dumped({{"id", SFTP_ID},
                                             {"name", "Unnamed"},
                                             {"type", "http"},
                                             {"upload_url", "https://up.example/u"},
                                             {"field_name", "file"},
                                             {"headers", {{"Authorization", ""}}},
                                             {"response_url_key", ""},
                                             {"url_prefix", ""}}));
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(SFTP_ID));
        QCOMPARE(marked_rows(window.get()), QList<int>({1}));
        QCOMPARE(server_rows(window.get())[1], QString("Unnamed\nCustom HTTP API"));
        const auto loaded = settings::load_settings();
        QCOMPARE(dumped(loaded["upload_servers"][1]["headers"]),
                 QString("{\"Authorization\":\"Bearer abc\"}"));
    }

    void removing_the_active_server_moves_the_marker() {
        auto window = open_window();
        QSignalSpy changed(window.get(), &UploadConfigDialog::servers_changed);
        select_row(window.get(), 1);
        click(window.get(), "Remove");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(server_rows(window.get()),
                 QStringList({"Glimbrel Cloud\nCustom HTTP API", "Files\nFTP"}));
        // With the active server gone, the built-in entry becomes active, both in the list and in
        // the stored id.
        QCOMPARE(marked_rows(window.get()), QList<int>({0}));
        QCOMPARE(dumped(stored()["active_server_id"]), QString("\"glimbrel\""));
        QVERIFY(stored_server(SFTP_ID).is_null());
        // The list has no current row now: a second Remove does nothing, and Save does not
        // bring the removed server back, though the form still shows it.
        click(window.get(), "Remove");
        QCOMPARE(changed.count(), 1);
        // The form still holds a complete server, so the silent Save that follows is due to the
        // removal and not to empty fields. Compare
        // save_with_nothing_selected_adds_the_typed_server(), where Save without a selection does
        // add an entry.
        QCOMPARE(field(window.get(), "host")->text(), QString("box.example"));
        BoxCatcher boxes;
        click(window.get(), "Save");
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(stored_server(SFTP_ID).is_null());
        QCOMPARE(dumped(stored()["active_server_id"]), QString("\"glimbrel\""));
    }

    void each_form_keeps_its_own_edits() {
        auto window = open_window();
        select_row(window.get(), 2);
        QCOMPARE(field(window.get(), "host")->text(), QString("ftp.example"));
        type_into(window.get(), "host", "edited.example");
        // Selecting the SFTP row fills only the SFTP form. The unsaved host typed into the FTP
        // form is still there when the type is switched back to FTP below.
        select_row(window.get(), 1);
        QCOMPARE(field(window.get(), "host")->text(), QString("box.example"));
        choose_type(window.get(), "FTP");
        QCOMPARE(field(window.get(), "host")->text(), QString("edited.example"));
    }

    // From the name, Tab walks the type selector, the shown form's fields, then the buttons.
    // Name, Type and every form's fields start at one x, so the form stays put when the type
    // changes; the FTPS box sits in that column too.
    void fields_of_every_type_share_one_column() {
        auto window = open_window();
        // Positions mean little until the window has been laid out and shown, so the test waits
        // before it measures.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* name = window->findChild<QLineEdit*>("server_name");
        auto* type = window->findChild<QComboBox*>("server_type");
        // Fields sit in different parent widgets, so each position is mapped to the window before
        // the x values are compared.
        const int column = name->mapTo(window.get(), QPoint()).x();
        QCOMPARE(type->mapTo(window.get(), QPoint()).x(), column);
        for (int i = 0; i < type->count(); ++i) {
            type->setCurrentIndex(i);
            // Lets the layout of the newly shown form settle before its fields are measured.
            QCoreApplication::processEvents();
            QWidget* form = window->findChild<QStackedWidget*>()->currentWidget();
            QList<QWidget*> fields;
            for (QLineEdit* edit : form->findChildren<QLineEdit*>())
                fields << edit;
            for (QCheckBox* box : form->findChildren<QCheckBox*>())
                fields << box;
            // Without this check a form with no fields found would pass, as the loop below would
            // have nothing to test.
            QVERIFY(!fields.isEmpty());
            for (QWidget* field : fields)
                QVERIFY2(field->mapTo(window.get(), QPoint()).x() == column,
                         qPrintable(type->itemText(i) + " " + field->objectName()));
        }
    }

    void tab_walks_name_type_form_and_buttons() {
        auto window = open_window();
        // Keyboard focus needs an active window; without one focusWidget() may return null and the
        // key press would have no target.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The FTP form is used because it has a check box among its line edits, so the walk covers
        // both kinds of field.
        select_row(window.get(), 2);
        window->findChild<QLineEdit*>("server_name")->setFocus();
        QStringList order;
        // Eleven steps: the type selector, the seven FTP fields and three buttons.
        for (int step = 0; step < 11; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            const auto* push = qobject_cast<QAbstractButton*>(focus);
            // The buttons have no object name and are recorded by their text. The FTPS box is a
            // button class too, but it has a name and so appears as "use_tls".
            order << (push && focus->objectName().isEmpty() ? push->text() : focus->objectName());
        }
        QCOMPARE(order,
                 QStringList({"server_type", "host", "port", "username", "password", "use_tls",
                              "remote_dir", "url_prefix", "Test Connection", "Save", "+ Add"}));
    }

    void secrets_go_to_the_credential_store_only() {
        auto window = open_window();
        select_row(window.get(), 1);
        // The blanks around the password are part of it: load_settings() must return them
        // untrimmed. The searches in the file and the log use only the middle part, so a trimmed
        // copy would be found as well.
        type_into(window.get(), "password", " n3w-s3cret ");
        BoxCatcher boxes;
        click(window.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(settings_file().find("n3w-s3cret") == std::string::npos);
        QCOMPARE(dumped(stored_server(SFTP_ID)["password"]), QString("\"\""));
        QVERIFY(read_file(profile_.root() / "glimbrel.log").find("n3w-s3cret") ==
                std::string::npos);
        QCOMPARE(dumped(settings::load_settings()["upload_servers"][1]["password"]),
                 QString("\" n3w-s3cret \""));
    }

    void input_that_cannot_be_stored_is_refused_at_its_field() {
        auto window = open_window();
        select_row(window.get(), 1);
        // Two fields are made invalid at once, and both notes are expected below, so checking must
        // not stop at the first bad field.
        type_into(window.get(), "port", "0");
        type_into(window.get(), "key_path", "/nonexistent/id_rsa");
        const std::string before = settings_file();
        BoxCatcher boxes;
        click(window.get(), "Save");
        QTest::qWait(100);
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(settings_file(), before);
        for (const QString key : {"port", "key_path"}) {
            auto* note = note_of(window.get(), key);
            QVERIFY(note && note->isVisible());
        }
    }

    // Each window stores only its own change into what the file holds by then.
    void two_windows_do_not_undo_each_other() {
        auto first = open_window();
        // Both windows open before anything changes, so what the second one loaded is older than
        // the entry and the flag written next.
        auto second = open_window();
        click(first.get(), "+ Add");
        const std::string added = stored()["upload_servers"].back()["id"];
        auto record = settings::load_settings();
        // Neither window edits this flag. It survives the second window's save only if that save
        // starts from a fresh record instead of the one loaded at opening.
        record["tutorial_completed"] = true;
        settings::save_settings(record);

        BoxCatcher boxes;
        select_row(second.get(), 2);
        click(second.get(), "Save");
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(!stored_server(added).is_null());
        QCOMPARE(dumped(stored()["tutorial_completed"]), QString("true"));
        // The save activates the FTP server it stored, while the entry added by the first window
        // stays in place.
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(FTP_ID));
        // The saving window now lists what the other one added.
        QCOMPARE(server_rows(second.get()).size(), 4);

        // A server the other window removed comes back when this one saves it.
        select_row(first.get(), 1);
        click(first.get(), "Remove");
        // Row 1 here is still the removed SFTP server, because the second window has not yet
        // refreshed its list; its form holds the data that Save writes back.
        select_row(second.get(), 1);
        click(second.get(), "Save");
        QCOMPARE(dumped(stored_server(SFTP_ID)["host"]), QString("\"box.example\""));
        QCOMPARE(dumped(stored()["active_server_id"]), dumped(SFTP_ID));
    }
};

// Creates the application object, which the widgets need, and runs the private slots in order,
// with init() before each test.
QTEST_MAIN(TestUploadConfigDialog)
#include "test_upload_config_dialog.moc"
