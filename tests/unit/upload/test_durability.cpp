// The files the program rewrites, under the faults they meet: a kill -9 in the middle of a
// save, and readers while saves run. Every read finds a whole file, old or new.
#include "account/account_cache.h"
#include "core/settings.h"
#include "upload/upload_history.h"

#include "test_profile.h"

#include <QProcess>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

using namespace glimbrel;

namespace {

constexpr int KILLS = 25;

// Whether the file as it stands now holds a whole save.
bool reads_whole(const std::string& kind) {
    if (kind == "history") {
        const auto history = upload::load_upload_history();
        return !history.empty() && history.front().url.rfind("https://x.test/", 0) == 0;
    }
    if (kind == "account") {
        const auto record = account::load_account();
        return record && record->contains("n") && record->contains("padding");
    }
    return settings::load_settings().contains("save_count") &&
           !std::filesystem::exists(settings::settings_path().string() + ".bad");
}

} // namespace

class TestDurability : public QObject {
    Q_OBJECT

    test::TestProfile profile_;

    void start_saving(QProcess& writer, const QString& kind) {
        writer.start(QCoreApplication::applicationDirPath() + "/save_loop", {kind});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(10000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("saving"));
    }

  private slots:
    void files_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("upload history") << "history";
        QTest::newRow("account cache") << "account";
        QTest::newRow("settings") << "settings";
    }

    void killed_during_saves_leaves_a_whole_file_data() { files_data(); }
    void killed_during_saves_leaves_a_whole_file() {
        QFETCH(QString, kind);
        std::mt19937 random(42);
        for (int i = 0; i < KILLS; ++i) {
            QProcess writer;
            start_saving(writer, kind);
            QTest::qWait(std::uniform_int_distribution<int>(1, 30)(random));
            writer.kill(); // SIGKILL: no handler, no clean-up
            QVERIFY(writer.waitForFinished());
            QVERIFY2(reads_whole(kind.toStdString()), qPrintable(QString("kill %1").arg(i)));
        }
    }

    // Another process saves without pause while this one reads.
    void reads_during_saves_of_another_process_data() { files_data(); }
    void reads_during_saves_of_another_process() {
        QFETCH(QString, kind);
        QProcess writer;
        start_saving(writer, kind);
        int torn = 0;
        for (int i = 0; i < 1500; ++i)
            torn += reads_whole(kind.toStdString()) ? 0 : 1;
        writer.kill();
        writer.waitForFinished();
        QCOMPARE(torn, 0);
    }

    // Threads of this process save the account cache while another thread reads it.
    void reads_during_saves_of_other_threads() {
        account::save_account({{"email", "a@b.c"}, {"n", -1}, {"padding", ""}});
        std::atomic<bool> done = false;
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < 300; ++i)
                    account::save_account({{"email", "a@b.c"},
                                           {"n", t * 1000 + i},
                                           {"padding", std::string(i * 10, 'p')}});
            });
        int torn = 0;
        int reads = 0;
        std::thread reader([&] {
            while (!done) {
                ++reads;
                torn += reads_whole("account") ? 0 : 1;
            }
        });
        for (auto& writer : writers)
            writer.join();
        done = true;
        reader.join();
        QVERIFY(reads > 0);
        QCOMPARE(torn, 0);
    }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "test_durability.moc"
