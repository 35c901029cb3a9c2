// Saving a server's password with no secret service on the bus: the save says the password
// lasts only for this run, the file never holds it, and the run keeps using it.
#include "settings_ui/saving.h"
#include "settings_ui/upload_config_dialog.h"

#include "box_catcher.h"
#include "dialog_probe.h"
#include "server_records.h"
#include "test_profile.h"

#include <QTest>

using glimbrel::settings_ui::UploadConfigDialog;
using namespace glimbrel::test;
namespace settings = glimbrel::settings;

class TestNoKeyring : public QObject {
    Q_OBJECT

    TestProfile profile_;
    const std::string id_ = unique_id("sftp");

  private slots:
    void initTestCase() {
        // Before anything asks the store: a bus address that leads nowhere.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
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
        store_servers(settings::Record::array({entry}), id_);
    }

    void the_save_says_the_password_lasts_for_this_run() {
        UploadConfigDialog dialog;
        dialog.show();
        server_list(&dialog)->setCurrentRow(1);
        type_into(&dialog, "password", "typed-now");
        BoxCatcher boxes;
        click(&dialog, "Save");
        QTRY_COMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes.seen[0].text, QString(glimbrel::settings_ui::NO_KEYRING_TEXT));
        QCOMPARE(boxes.seen[1].title, QString("Saved"));
        QVERIFY(settings_file().find("typed-now") == std::string::npos);
        QCOMPARE(dumped(settings::load_settings()["upload_servers"][1]["password"]),
                 QString("\"typed-now\""));
    }
};

QTEST_MAIN(TestNoKeyring)
#include "test_no_keyring.moc"
