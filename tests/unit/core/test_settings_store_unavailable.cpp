// The settings store while the credential store cannot be reached: the process starts with
// a session bus address that leads nowhere, and gets the test session's real bus back later.
#include "core/logging.h"
#include "core/settings.h"
#include "core/settings_secrets.h"
#include "test_profile.h"

#include <QProcess>
#include <QTest>

#include <fstream>
#include <sstream>

using glimbrel::settings::Record;
namespace settings = glimbrel::settings;
namespace secrets = glimbrel::settings::secrets;
namespace fs = std::filesystem;

namespace {

// A missing or unreadable file gives an empty string rather than an error, so a log that was never
// written shows up as a failed search in the tests.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// secret-tool on the real bus, whatever this process's own environment says.
QProcess* secret_tool(const QByteArray& bus, const QStringList& arguments) {
    // The process is returned while still running and without a parent: the caller owns it and has
    // to wait for it before reading its exit code or output.
    auto* tool = new QProcess;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus));
    tool->setProcessEnvironment(environment);
    tool->start("secret-tool", arguments);
    return tool;
}

Record sftp_server(const std::string& id, const std::string& password) {
    Record entry = {{"id", id}, {"name", "SFTP"}, {"type", "sftp"}, {"password", password}};
    return entry;
}

} // namespace

class TestSettingsStoreUnavailable : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    QByteArray real_bus_;
    fs::path log_;

    std::string log_text() const { return read_bytes(log_); }

  private slots:
    void initTestCase() {
        // Saved before the variable is overwritten below; secret_tool and the second test depend
        // on this copy.
        real_bus_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(!real_bus_.isEmpty(), "needs the test session's bus");
        log_ = profile_.root() / "glimbrel.log";
        glimbrel::log::log_to_file(log_);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }

    void refused_secret_written_empty_and_kept_in_caller_record() {
        Record record = settings::load_settings();
        // The id goes in empty; the one add_server returns is what the credential name in the log
        // check is built from.
        Record entry = sftp_server("", "hunter2-secret");
        const std::string id = settings::add_server(record, entry);

        const Record file = Record::parse(read_bytes(settings::settings_path()));
        QCOMPARE(file["upload_servers"][1]["password"].get<std::string>(), std::string());
        QCOMPARE(record["upload_servers"][1]["password"].get<std::string>(),
                 std::string("hunter2-secret"));
        const std::string log = log_text();
        QVERIFY(log.find(" WARNING glimbrel: ") != std::string::npos);
        QVERIFY(log.find(secrets::server_credential(id, "password")) != std::string::npos);
        // Searching for the start of the password also catches a log line that holds only part of
        // it.
        QVERIFY(log.find("hunter2") == std::string::npos);
    }

    // Refused, the secret is still there for every load of this run, and the save says so.
    void refused_secret_held_for_the_run() {
        Record record = settings::load_settings();
        settings::save_settings(record);
        const std::size_t before = settings::secrets_left_unstored();
        Record entry = sftp_server("", "held-for-the-run");
        const std::string id = settings::add_server(record, entry);
        QCOMPARE(settings::secrets_left_unstored(), before + 1);
        const Record fresh = settings::load_settings();
        QCOMPARE(fresh["upload_servers"].back()["password"].get<std::string>(),
                 std::string("held-for-the-run"));
        settings::remove_server(record, id);
        QCOMPARE(settings::secrets_left_unstored(), before);
    }

    // A value the file held in the clear is not blanked by a save that cannot move it.
    void secret_in_the_file_is_not_blanked() {
        Record content = {{"upload_servers", {sftp_server("c1ea7000", "typed-by-hand")}}};
        std::ofstream(settings::settings_path(), std::ios::binary) << content.dump();
        Record record = settings::load_settings();
        settings::save_settings(record);
        const Record file = Record::parse(read_bytes(settings::settings_path()));
        QCOMPARE(file["upload_servers"][1]["password"].get<std::string>(),
                 std::string("typed-by-hand"));
        // Changed by the user, it is held in memory and the file no longer shows a password.
        record["upload_servers"][1]["password"] = "changed";
        settings::save_settings(record);
        const Record changed = Record::parse(read_bytes(settings::settings_path()));
        QCOMPARE(changed["upload_servers"][1]["password"].get<std::string>(), std::string());
        QCOMPARE(settings::load_settings()["upload_servers"][1]["password"].get<std::string>(),
                 std::string("changed"));
    }

    // A secret that could not be read at load is empty in the record only because of that:
    // saving the record must not delete it once the store answers again.
    void unread_secret_survives_save() {
        const std::string name = secrets::server_credential("feedf00d", "password");
        std::unique_ptr<QProcess> store(secret_tool(
            real_bus_, {"store", "--label", "glimbrel", "server", settings::CREDENTIAL_SERVICE,
                        "user", QString::fromStdString(name), "type", "base64"}));
        store->write(QByteArray("kept-secret").toBase64());
        // secret-tool reads the secret until its input ends, so without closing the channel it
        // would keep waiting and the wait below would run out.
        store->closeWriteChannel();
        QVERIFY(store->waitForFinished(10000) && store->exitCode() == 0);

        // The file lists one server, yet the loaded record has it at index 1, since loading puts
        // another entry ahead of it.
        Record content = {{"upload_servers", {sftp_server("feedf00d", "")}}};
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before load_settings reads them.
        std::ofstream(settings::settings_path(), std::ios::binary) << content.dump();

        Record record = settings::load_settings();
        QCOMPARE(record["upload_servers"][1]["password"].get<std::string>(), std::string());
        QVERIFY(log_text().find("Could not read") != std::string::npos);

        // The switch falls between load and save: the record still carries the empty password
        // while the store can now be reached, which is when a save could wipe the secret.
        qputenv("DBUS_SESSION_BUS_ADDRESS", real_bus_);
        settings::save_settings(record);

        std::unique_ptr<QProcess> lookup(
            secret_tool(real_bus_, {"lookup", "server", settings::CREDENTIAL_SERVICE, "user",
                                    QString::fromStdString(name)}));
        QVERIFY(lookup->waitForFinished(10000));
        // A lookup that finds nothing prints no secret, so a deleted entry fails this comparison.
        QCOMPARE(QByteArray::fromBase64(lookup->readAllStandardOutput()),
                 QByteArray("kept-secret"));
        QCOMPARE(settings::load_settings()["upload_servers"][1]["password"].get<std::string>(),
                 std::string("kept-secret"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStoreUnavailable)
#include "test_settings_store_unavailable.moc"
