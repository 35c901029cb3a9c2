/*
 * Saves, loads and clears account records, then looks at the JSON file beneath them in the test
 * profile's user directory. init clears the cache before each test, so no test starts with a
 * record left by another. The other tests put broken content straight into that file, or let
 * threads save and load at once, and expect load_account to give a whole record or nothing.
 */
#include "account/account_cache.h"

#include "test_profile.h"

#include <QTest>

#include <fstream>
#include <thread>

using namespace glimbrel;

class TestAccountCache : public QObject {
    Q_OBJECT

    test::TestProfile profile;
    std::filesystem::path cache_file() const { return profile.user_dir() / "account_cache.json"; }

  private slots:
    void init() { account::clear_account(); }

    void record_round_trips_in_key_order() {
        const account::Record record = {{"username", "tester"},
                                        {"email", "a@b.c"},
                                        {"tier", "free"},
                                        {"extra", {{"z", 1}, {"a", 2}}}};
        account::save_account(record);
        const auto loaded = account::load_account();
        QVERIFY(loaded);
        // Comparing the dumped text also catches a change of key order, such as z and a swapped
        // inside extra.
        QCOMPARE(QString::fromStdString(loaded->dump()), QString::fromStdString(record.dump()));
        account::clear_account();
        QVERIFY(!std::filesystem::exists(cache_file()));
        QVERIFY(!account::load_account());
    }

    void unreadable_file_reads_as_absent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("half a file") << QByteArray("{\"email\": \"a@b");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
        // The brackets balance and an email is present, so depth alone has to make this row
        // unreadable.
        QTest::newRow("nested 100 000 levels")
            << "{\"email\": \"a@b.c\", \"x\": " + QByteArray(100000, '[') +
                   QByteArray(100000, ']') + "}";
    }
    void unreadable_file_reads_as_absent() {
        QFETCH(QByteArray, content);
        // An ofstream creates no directories, so the write below would fail silently without this.
        std::filesystem::create_directories(profile.user_dir());
        // The temporary stream closes at the end of the statement, so the content is on file
        // before load_account runs.
        std::ofstream(cache_file(), std::ios::binary) << content.toStdString();
        QVERIFY(!account::load_account());
    }

    void overlapping_writers_leave_a_whole_file() {
        // The reader thread only raises this flag. The check waits until after the joins, because
        // returning from the test with unjoined threads would end the process.
        std::atomic<bool> torn = false;
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([i] {
                // The padding lengthens each write, which gives the reader more chance to meet one
                // half done.
                for (int n = 0; n < 50; ++n)
                    account::save_account({{"email", "writer" + std::to_string(i)},
                                           {"padding", std::string(20000, 'x')}});
            });
        threads.emplace_back([&] {
            // Before the first save there is no file and an empty load is correct, so only a file
            // that exists but can't be loaded counts as torn.
            for (int n = 0; n < 200; ++n)
                if (std::filesystem::exists(cache_file()) && !account::load_account())
                    torn = true;
        });
        for (auto& thread : threads)
            thread.join();
        QVERIFY(!torn);
        QVERIFY(account::load_account());
        for (const auto& entry : std::filesystem::directory_iterator(profile.user_dir()))
            QVERIFY2(entry.path().filename() == "account_cache.json",
                     "no temporary file is left behind");
    }
};

QTEST_GUILESS_MAIN(TestAccountCache)
#include "test_account_cache.moc"
