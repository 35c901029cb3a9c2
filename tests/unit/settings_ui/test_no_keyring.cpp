// Saving a server's password with no secret service on the bus: the save says the password
// lasts only for this run, the file never holds it, and the run keeps using it.
#include "core/settings_secrets.h"
#include "platform/data_protection.h"
#include "settings_ui/saving.h"
#include "settings_ui/upload_config_dialog.h"

#include "box_catcher.h"
#include "dialog_probe.h"
#include "server_records.h"
#include "test_profile.h"

#include "file_bytes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>

using glimbrel::settings_ui::UploadConfigDialog;
using namespace glimbrel::test;
namespace settings = glimbrel::settings;

// The two tests share the one server entry that initTestCase() stores and run in declaration
// order, which matters. The first saves with no local seal registered and checks that no sealed
// file exists. The second registers a seal and creates that file, so it has to come last. Both
// type a password into the dialog, save, then compare what load_settings() returns with what is on
// disk.
class TestNoKeyring : public QObject {
    Q_OBJECT

    TestProfile profile_;

    std::filesystem::path sealed_file() const {
        return profile_.user_dir() / glimbrel::settings::secrets::LOCAL_SECRETS_FILE;
    }
    const std::string id_ = unique_id("sftp");

  private slots:
    void initTestCase() {
        // Before anything asks the store: a bus address that leads nowhere.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // The password starts empty, so any password found later came from the dialog's save.
        const settings::Record entry = {{"id", id_},
                                        {"name", "Box"},
                                        {"type", "sftp"},
                                        {"host", "box.example"},
                                        {"port", 22},
                                        {"username", "me"},
                                        {"password", ""},
                                        {"key_path", ""},
                                        {"remote_dir", "/srv"},
                                        {"url_prefix", ""}};
        // The tests reach this entry at index 1, both as the dialog's row and in upload_servers,
        // so another entry stands before it at index 0.
        store_servers(settings::Record::array({entry}), id_);
    }

    void the_save_says_the_password_lasts_for_this_run() {
        UploadConfigDialog dialog;
        dialog.show();
        server_list(&dialog)->setCurrentRow(1);
        type_into(&dialog, "password", "typed-now");
        // Created before the click, so that it is already there when the first box opens.
        BoxCatcher boxes;
        click(&dialog, "Save");
        QTRY_COMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes.seen[0].text, QString(glimbrel::settings_ui::NO_KEYRING_TEXT));
        QCOMPARE(boxes.seen[1].title, QString("Saved"));
        // The file lacks the password while load_settings() still returns it, so the value comes
        // from the run's memory. dumped() gives JSON text, hence the quotes in the expected
        // string.
        QVERIFY(settings_file().find("typed-now") == std::string::npos);
        QCOMPARE(dumped(settings::load_settings()["upload_servers"][1]["password"]),
                 QString("\"typed-now\""));
        QVERIFY(!std::filesystem::exists(sealed_file()));
    }

    // Agreed to, the password is sealed on this computer and outlives the run's memory.
    void kept_encrypted_on_this_computer_when_the_user_agrees() {
        // Registers the pair that seals and unseals; the previous test ran without this call.
        settings::set_local_seal(glimbrel::platform::protect_for_user,
                                 glimbrel::platform::unprotect_for_user);
        UploadConfigDialog dialog;
        dialog.show();
        server_list(&dialog)->setCurrentRow(1);
        type_into(&dialog, "password", "sealed-now");
        QStringList titles;
        // A timer answers the boxes because it still fires inside a modal box's own event loop,
        // when click() may not have returned yet.
        QTimer agree;
        connect(&agree, &QTimer::timeout, [&titles] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The property marks a box as handled, so a later tick that still finds it open does
            // not record its title twice.
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            titles << box->windowTitle();
            for (QAbstractButton* choice : box->buttons())
                if (choice->text() == "Keep Encrypted on This Computer")
                    return choice->click();
            box->done(QMessageBox::Ok);
        });
        agree.start(20);
        click(&dialog, "Save");
        QTRY_COMPARE(titles, (QStringList{"Password not stored", "Saved"}));
        QCOMPARE(settings::secrets_left_unstored(), std::size_t(0));

        const std::string sealed = read_file(sealed_file());
        // The check for content comes first because a search in an empty string also gives npos
        // and would prove nothing.
        QVERIFY(!sealed.empty() && sealed.find("sealed-now") == std::string::npos);
        // The mask keeps just the nine read, write and execute bits, which must come to exactly
        // 0600.
        QCOMPARE(std::filesystem::status(sealed_file()).permissions() & std::filesystem::perms::all,
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        QVERIFY(settings_file().find("sealed-now") == std::string::npos);
        // A fresh start reads the sealed file anew; the run's memory no longer holds it.
        settings::set_local_seal(glimbrel::platform::protect_for_user,
                                 glimbrel::platform::unprotect_for_user);
        QCOMPARE(dumped(settings::load_settings()["upload_servers"][1]["password"]),
                 QString("\"sealed-now\""));
    }
};

QTEST_MAIN(TestNoKeyring)
#include "test_no_keyring.moc"
