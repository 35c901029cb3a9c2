// Starting a verified Linux release in place of the program: a copy of a program in a
// folder of its own is really replaced and started again.
#include "fake_release_log.h"
#include "file_bytes.h"
#include "release_service.h"
#include "update/install.h"
#include "update/installer_download.h"

#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimbrel;
using test::read_file;

namespace {

// Its text differs from the release's, so comparing the file with it tells whether the program was
// replaced.
constexpr const char* OLD_PROGRAM = "#!/bin/sh\nexit 0\n";

// Keeps the permission bits and drops the file type: 0100750 & 07777 gives 0750.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The mode is set with chmod, which the umask does not touch. 0750 is unlike the usual 0755, so
// finding it again after the update shows that it was carried over from the old file.
std::filesystem::path make_program(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto program = folder / "glimbrel";
    test::write_file(program, OLD_PROGRAM);
    chmod(program.c_str(), 0750);
    return program;
}

} // namespace

// Each test makes its program in a folder of its own below `dir` and installs over it. What was
// started is known only through the log that the fake release writes, at the path init() puts into
// the environment.
class TestInstall : public QObject {
    Q_OBJECT

    std::unique_ptr<ReleaseService> session;
    std::filesystem::path dir;
    std::filesystem::path log;
    const std::string release = read_file(FAKE_RELEASE);

  private slots:
    void initTestCase() {
        session = std::make_unique<ReleaseService>();
        dir = test::scratch_dir("install");
        // An empty or tiny file would let the comparisons below succeed without proving a
        // replacement.
        QVERIFY(release.size() > 1000);
    }
    void init() {
        // A log for each test function keeps a late run of one test out of the count of another.
        log = dir / (std::string(QTest::currentTestFunction()) + ".log");
        std::filesystem::remove(log);
        qputenv("GLIMBREL_FAKE_RELEASE_LOG", log.c_str());
    }

    void verified_release_replaces_the_program_and_starts() {
        const auto program = make_program(dir / "app");
        const std::string url = session->publish("9.0.0", release);
        update::DownloadRequest request;
        request.url = url;
        request.expected_sha256 = sha256_hex(release);
        request.version = "9.0.0";
        const auto download = update::download_installer(request);
        QVERIFY2(download.ok(), download.error.c_str());

        const auto failure = update::install_and_relaunch(download.installer, program);
        QVERIFY2(!failure, failure ? failure->c_str() : "");
        QVERIFY(read_file(program) == release);
        QCOMPARE(mode_of(program), mode_t(0750));
        // One entry is the program itself: no temporary or backup file stays beside it.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir / "app"),
                               std::filesystem::directory_iterator()),
                 1L);

        const auto run = test::wait_for_fake_release(log);
        QCOMPARE(QString::fromStdString(run.value("program", "")),
                 QString::fromStdString(program.string()));
        QCOMPARE(run["arguments"].dump(), std::string("[]"));
        // A session other than the test's own means that the release does not depend on the
        // session that started it.
        QVERIFY(run["session"].get<int>() != getsid(0));
        QCOMPARE(run["std"].dump(), std::string("[\"/dev/null\",\"/dev/null\",\"/dev/null\"]"));
    }

    void missing_installer_starts_nothing() {
        const auto program = make_program(dir / "app-missing");
        const auto missing = dir / "nowhere" / "Glimbrel-v9.0.0-linux";
        const auto failure = update::install_and_relaunch(missing, program);
        QVERIFY(failure);
        QCOMPARE(QString::fromStdString(*failure),
                 QString::fromStdString("Installer not found: " + missing.string()));
        QCOMPARE(read_file(program), std::string(OLD_PROGRAM));
        // Gives a release started by mistake the time to write its log before the log is expected
        // to be empty.
        QTest::qWait(200);
        QVERIFY(test::fake_release_runs(log).empty());
    }

    // A program in a folder its user may not write to, as a packaged install is.
    void program_the_user_cannot_replace_stays() {
        const auto folder = dir / "packaged";
        const auto program = make_program(folder);
        // The program and the installer stay readable for "nobody". What prevents the replacement
        // is the folder's 0555, since putting a new file under a name needs write permission on
        // the folder.
        chmod(program.c_str(), 0755);
        const auto installer = dir / "Glimbrel-v9.0.0-linux";
        test::write_file(installer, release);
        chmod(installer.c_str(), 0644);
        chmod(folder.c_str(), 0555);

        // The probe runs as "nobody" when the tests run as root, who may write anywhere.
        QProcess probe;
        QStringList arguments{QString::fromStdString(installer.string()),
                              QString::fromStdString(program.string())};
        if (geteuid() == 0)
            probe.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                               REPLACE_PROBE} +
                                       arguments);
        else
            probe.start(REPLACE_PROBE, arguments);
        QVERIFY(probe.waitForFinished(10000));
        const QString said = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        // Restored before the checks, because a failing check returns at once and would leave a
        // folder that cannot be emptied.
        chmod(folder.c_str(), 0755);
        QVERIFY2(said.startsWith("Glimbrel cannot replace its own file in " +
                                 QString::fromStdString(folder.string())),
                 qPrintable(said));
        QCOMPARE(read_file(program), std::string(OLD_PROGRAM));
        QTest::qWait(200);
        QVERIFY(test::fake_release_runs(log).empty());
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
