// The settings store while the credential store never answers: the session bus address
// leads to a socket that accepts connections and stays silent, as a keyring waiting for a
// password prompt does. Its own process, since the bus connection that hangs is process-wide.
#include "core/credentials.h"
#include "core/settings.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using glimbrel::settings::Record;
namespace settings = glimbrel::settings;

class TestSettingsStoreHanging : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    int silent_bus_ = -1;

  private slots:
    void initTestCase() {
        // Connections queue in the backlog; nobody ever accepts or answers them.
        const auto path = profile_.root() / "silent-bus";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        silent_bus_ = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(bind(silent_bus_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
        QVERIFY(listen(silent_bus_, 64) == 0);
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + path.c_str());
    }
    void cleanupTestCase() { close(silent_bus_); }

    void load_waits_for_one_time_out_at_most() {
        Record content = Record::object();
        content["upload_servers"] = Record::array();
        for (const auto* id : {"aaaa0001", "aaaa0002", "aaaa0003"})
            content["upload_servers"].push_back(
                {{"id", id}, {"name", id}, {"type", "ftp"}, {"password", ""}});
        fs_write(content.dump());

        QElapsedTimer clock;
        clock.start();
        const Record first = settings::load_settings();
        const qint64 first_ms = clock.restart();
        const Record second = settings::load_settings();
        const qint64 second_ms = clock.restart();
        Record changed = second;
        changed["upload_servers"][1]["password"] = "typed-in";
        settings::save_settings(changed);
        const qint64 save_ms = clock.elapsed();

        QCOMPARE(first["upload_servers"][1]["password"].get<std::string>(), std::string());
        // Four fields wait on the store; only the first of them may cost a time-out.
        const qint64 timeout = glimbrel::core::CREDENTIAL_TIMEOUT_MS;
        QVERIFY2(first_ms < timeout * 2, qPrintable(QString::number(first_ms)));
        QVERIFY2(second_ms < timeout / 2, qPrintable(QString::number(second_ms)));
        QVERIFY2(save_ms < timeout / 2, qPrintable(QString::number(save_ms)));
        QCOMPARE(changed["upload_servers"][1]["password"].get<std::string>(),
                 std::string("typed-in"));
    }

  private:
    static void fs_write(const std::string& bytes) {
        std::ofstream(settings::settings_path(), std::ios::binary) << bytes;
    }
};

QTEST_GUILESS_MAIN(TestSettingsStoreHanging)
#include "test_settings_store_hanging.moc"
