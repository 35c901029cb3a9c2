// The release check against the service stand-in: the background check's report and the
// manifest fetched on demand.
#include "release_service.h"
#include "update/update_checker.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace glimbrel;

namespace {

// What the background check reported, waited for from the test's thread.
struct Reports {
    // Guards both vectors, which the check's thread fills while the test's thread waits or counts.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<update::Release> releases;
    std::vector<std::thread::id> threads;

    // The function returned holds a pointer to this object, so the Reports must live until the
    // check can no longer report.
    update::UpdateChecker::Callback callback() {
        return [this](const update::Release& release) {
            std::lock_guard lock(mutex);
            releases.push_back(release);
            threads.push_back(std::this_thread::get_id());
            arrived.notify_all();
        };
    }
    // The condition is tested before waiting, so a report that came first is not missed, and again
    // after every wake-up. False means that 10 seconds passed without a report.
    bool wait_for_one() {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(10),
                                [this] { return !releases.empty(); });
    }
};

} // namespace

class TestUpdateChecker : public QObject {
    Q_OBJECT

    std::unique_ptr<ReleaseService> session;

    // Runs a background check of `current` and counts its reports once the stand-in has
    // answered (the check reports right after the answer or never).
    size_t reports_of(const std::string& current) {
        Reports reports;
        // Taken before the check starts, so that the loop below can recognise the new request
        // whatever was asked earlier.
        const size_t before = session->service.requests("/api/releases/latest").size();
        // A check that did not start gives a number no test expects, so it cannot pass for
        // "nothing reported".
        if (!update::UpdateChecker(current, reports.callback()).check())
            return SIZE_MAX;
        // Waits up to 250 × 20 ms = 5 s for the request. Running out of time is no error here: a
        // child program that cannot start never sends one, and that row uses the full 5 s.
        for (int i = 0;
             i < 250 && session->service.requests("/api/releases/latest").size() == before; ++i)
            QTest::qWait(20);
        // The request is recorded before the report can arrive, so the report gets a moment to
        // follow, and a second one would be counted too.
        QTest::qWait(300);
        std::lock_guard lock(reports.mutex);
        return reports.releases.size();
    }

  private slots:
    void initTestCase() { session = std::make_unique<ReleaseService>(); }
    void init() { session->service.reset(); }

    void newer_release_is_reported_on_the_check_thread() {
        session->service.set_release(
            ReleaseService::manifest("linux", "2.2.0", "https://cdn.test/l", "ab12", "Notes"));
        Reports reports;
        QVERIFY(update::UpdateChecker("2.1.5", reports.callback()).check());
        QVERIFY(reports.wait_for_one());
        const auto release = reports.releases.at(0);
        QCOMPARE(QString::fromStdString(release.version), QString("2.2.0"));
        QCOMPARE(QString::fromStdString(release.download_url), QString("https://cdn.test/l"));
        QCOMPARE(QString::fromStdString(release.changelog), QString("Notes"));
        QCOMPARE(QString::fromStdString(release.sha256), QString("ab12"));
        // The callback runs on the check's thread. A receiver with widgets must therefore pass the
        // release on to its own thread.
        QVERIFY(reports.threads.at(0) != std::this_thread::get_id());

        const auto sent = session->service.requests("/api/releases/latest");
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromStdString(sent[0]["method"]), QString("GET"));
        // The check asks a public address and sends no credentials along.
        QVERIFY(!sent[0]["headers"].contains("Authorization"));
    }

    void nothing_is_reported_data() {
        QTest::addColumn<QString>("manifest"); // "" = none published; JSON with ' for "
        QTest::addColumn<QString>("script");   // a scripted answer, or ""
        QTest::newRow("same version")
            << "{'linux': {'version': '2.1.5', 'release': {'sha256': 'ab'}}}"
            << "";
        // The release is newer, but for another platform, so the version alone must not trigger a
        // report.
        QTest::newRow("only a windows record")
            << "{'windows': {'version': '9.0.0', 'release': {'sha256': 'ab'}}}"
            << "";
        QTest::newRow("empty version") << "{'linux': {'version': '', 'release': {}}}"
                                       << "";
        // "v9.0.0" does not count as a version, although the number behind the letter would be
        // newer than 2.1.5.
        QTest::newRow("prefix letter") << "{'linux': {'version': 'v9.0.0'}}"
                                       << "";
        QTest::newRow("no release published (404)") << ""
                                                    << "";
        // This row and the next two publish a newer release as well, so it is the scripted answer
        // alone that keeps the report away.
        QTest::newRow("server error") << "{'linux': {'version': '9.0.0'}}"
                                      << "{'status': 500, 'body': '{}'}";
        QTest::newRow("not JSON")
            << "{'linux': {'version': '9.0.0'}}"
            << "{'status': 200, 'body': '<html>', 'content_type': 'text/html'}";
        QTest::newRow("connection dropped") << "{'linux': {'version': '9.0.0'}}"
                                            << "{'drop': true}";
    }
    void nothing_is_reported() {
        QFETCH(QString, manifest);
        QFETCH(QString, script);
        // Single quotes keep the rows legible. All of them are turned into double quotes, so no
        // text in a row may contain an apostrophe.
        const auto json = [](const QString& text) {
            return nlohmann::json::parse(QString(text).replace('\'', '"').toStdString());
        };
        if (!manifest.isEmpty())
            session->service.set_release(json(manifest));
        if (!script.isEmpty())
            session->service.script("/api/releases/latest", nlohmann::json::array({json(script)}));
        QCOMPARE(reports_of("2.1.5"), size_t(0));
    }

    // 0.0.1 is lower than nearly any real version and is still offered: a current version such as
    // "dev" cannot be compared, so every release counts as newer.
    void unparsable_current_version_takes_any_release() {
        session->service.set_release(ReleaseService::manifest("linux", "0.0.1", "u", "ab"));
        QCOMPARE(reports_of("dev"), size_t(1));
    }

    // The program's start runs the check in a child: the program's own file printing the
    // manifest. It reports what an in-process check reports, and a child that fails or cannot
    // start reports nothing.
    void check_in_the_program_itself_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("status"); // a scripted answer, or 0
        QTest::addColumn<int>("reports");
        // The versions are those of the published release; the running one is 2.1.5 in every row.
        QTest::newRow("newer release") << GLIMBREL_BINARY << "9.0.0" << 0 << 1;
        QTest::newRow("same version") << GLIMBREL_BINARY << "2.1.5" << 0 << 0;
        QTest::newRow("server error") << GLIMBREL_BINARY << "9.0.0" << 500 << 0;
        QTest::newRow("no such program") << "/nonexistent/glimbrel"
                                         << "9.0.0" << 0 << 0;
    }
    void check_in_the_program_itself() {
        QFETCH(QString, program);
        QFETCH(QString, version);
        QFETCH(int, status);
        QFETCH(int, reports);
        session->service.set_release(
            ReleaseService::manifest("linux", version.toStdString(), "u", "ab"));
        if (status)
            session->service.script("/api/releases/latest",
                                    nlohmann::json::array({{{"status", status}, {"body", "{}"}}}));
        // This setting holds for the whole process, not for one checker. It is taken back before
        // the comparison, because a failing QCOMPARE returns at once and later tests would go on
        // checking in a child.
        update::fetch_background_checks_in(program.toStdString());
        const size_t got = reports_of("2.1.5");
        update::fetch_background_checks_in({});
        QCOMPARE(got, size_t(reports));
    }

    // The check's child ends with the program that started it, even one killed while the
    // service keeps the child waiting for its answer.
    void check_child_ends_with_its_parent() {
        // Accepts connections through the system's queue but never answers, which holds the child
        // in its fetch.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QProcess parent;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GLIMBREL_API_BASE"),
                           QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        parent.setProcessEnvironment(environment);
        // The shell stands in for the program that starts the check. The argument after the script
        // becomes "$0", the binary to run; `echo $!` prints the child's process id for the test,
        // and `wait` keeps the shell alive as its parent.
        parent.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("\"$0\" %1 & echo $!; wait").arg(update::MANIFEST_CHILD_ARGUMENT),
             QStringLiteral(GLIMBREL_BINARY)});
        QVERIFY(parent.waitForReadyRead(5000));
        const QString child = QString::fromLatin1(parent.readLine()).trimmed();
        // Only once the child has connected is it surely inside the fetch; killing the parent
        // earlier would test another moment.
        QVERIFY(silent.waitForNewConnection(5000));
        // SIGKILL leaves the shell no chance to stop its child, so the child has to notice the end
        // by itself.
        parent.kill();
        QVERIFY(parent.waitForFinished(5000));
        // Gone, or a zombie nobody reaps here; the fetch itself would wait 10 s.
        const auto ended = [&] {
            QFile stat("/proc/" + child + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray fields = stat.readAll();
            // The state follows the command name in parentheses. The name may itself hold spaces
            // or a ")", so the last one counts: in "123 (glimbrel) Z 1" two characters further on
            // is "Z".
            return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
        };
        // The limit is below the fetch's own 10 s, so a child that merely times out does not pass.
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
    }

    void check_now_gives_the_whole_manifest() {
        // A Windows record with a version below 9.9.9 shows that check_now() filters by neither
        // platform nor version, and the extra key shows that unknown fields are kept.
        nlohmann::json manifest =
            ReleaseService::manifest("windows", "1.0", "https://cdn.test/w.exe", "ab");
        manifest["note"] = "kept";
        session->service.set_release(manifest);
        const auto fetched = update::UpdateChecker("9.9.9").check_now();
        QVERIFY(fetched);
        // Reparsing the sent text as ordered JSON keeps its key order, so the two dumps also
        // compare the order of the fields.
        QCOMPARE(QString::fromStdString(fetched->dump()),
                 QString::fromStdString(nlohmann::ordered_json::parse(manifest.dump()).dump()));
    }

    void check_now_failures_give_nothing() {
        const update::UpdateChecker checker("2.1.5");
        QVERIFY(!checker.check_now()); // 404: nothing published
        session->service.set_release(nlohmann::json::array({1, 2}));
        QVERIFY(!checker.check_now()); // JSON, but no manifest
        // Now there is no answer at all, not even an error status. The service is started again
        // for whatever test comes next.
        session->service.stop();
        QVERIFY(!checker.check_now());
        session->service.start();
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"
