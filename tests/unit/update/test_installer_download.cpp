// Downloading a release against the service stand-in: the digest decides what is kept.
#include "file_bytes.h"
#include "release_service.h"
#include "update/installer_download.h"

#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimbrel;
using test::read_file;

namespace {

using Progress = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Lists folders as well as files at every depth, but not `dir` itself, so an empty result means an
// empty folder.
std::vector<std::filesystem::path> everything_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        found.push_back(entry.path());
    return found;
}

} // namespace

// Downloads without a dest_path land below `temp`, those with one in `own`. init() empties both
// before each test, so whatever is found there afterwards was left by that test.
class TestInstallerDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<ReleaseService> session;
    std::filesystem::path temp; // the system's temporary folder, as this process sees it
    std::filesystem::path own;  // a folder for downloads to a given path
    const std::string bytes = release_bytes(300000);
    std::string url;

    // Builds a request with a short time-out, which single tests then adjust. A given `progress`
    // is filled through a plain pointer, so it must outlive the download; without one the request
    // has no callback.
    update::DownloadRequest request(const std::string& address, const std::string& digest,
                                    Progress* progress = nullptr) {
        update::DownloadRequest r;
        r.url = address;
        r.expected_sha256 = digest;
        r.version = "9.0.0";
        r.timeout = std::chrono::seconds(2);
        if (progress)
            r.progress = [progress](std::uint64_t done, std::uint64_t total) {
                progress->emplace_back(done, total);
            };
        return r;
    }

    // Looks in both folders, so a test need not know where a stray file would land. A failing
    // check returns from this helper only, not from the test that called it; the calls therefore
    // stand at the end of a test or before independent steps.
    void verify_nothing_left() {
        const auto left = everything_in(temp);
        QVERIFY2(left.empty(), left.empty() ? "" : left.front().c_str());
        QVERIFY(everything_in(own).empty());
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<ReleaseService>();
        temp = test::scratch_dir("tmp");
        own = test::scratch_dir("own");
        // The usual lookup of the temporary folder on Linux reads TMPDIR, so this has to be set
        // before the first download.
        qputenv("TMPDIR", temp.c_str());
        // Published once for the whole class, so the file has to outlive the service.reset() in
        // init().
        url = session->service.publish_download("release.bin", bytes);
    }
    void init() {
        session->service.reset();
        // The folders are made again after the removal, because TMPDIR must name a folder that
        // exists.
        for (const auto& dir : {temp, own}) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
        }
    }

    void verified_download_in_a_private_folder() {
        Progress progress;
        const auto outcome = update::download_installer(request(url, sha256_hex(bytes), &progress));
        QVERIFY2(outcome.ok(), outcome.error.c_str());
        QCOMPARE(outcome.installer.filename().string(), std::string("Glimbrel-v9.0.0-linux"));
        QVERIFY(read_file(outcome.installer) == bytes);
        QCOMPARE(everything_in(temp).size(), size_t(2)); // the folder and the file, no ".part"

        const auto folder = outcome.installer.parent_path();
        QCOMPARE(folder.parent_path(), temp);
        struct stat info {};
        QCOMPARE(stat(folder.c_str(), &info), 0);
        // With 0700 no other ordinary user can look into the folder or swap the file in it,
        // although the temporary folder around it is normally shared.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, geteuid());
        // A second download gets a folder of its own: the name is not known beforehand.
        const auto again = update::download_installer(request(url, sha256_hex(bytes)));
        QVERIFY(again.ok());
        QVERIFY(again.installer.parent_path() != folder);

        // Steps of at most 65536 bytes need five reports for 300000 bytes: four reach only 262144.
        QVERIFY(progress.size() >= 5);
        // Starting from 0 makes an initial report of 0 bytes a failure too; from there on each
        // report must grow by 1 to 65536 bytes.
        std::uint64_t before = 0;
        for (const auto& [done, total] : progress) {
            QCOMPARE(total, std::uint64_t(bytes.size()));
            QVERIFY(done > before && done - before <= 65536);
            before = done;
        }
        // The last report has to name the full size, so a progress display ends at 100%.
        QCOMPARE(before, std::uint64_t(bytes.size()));
    }

    // A digest is compared without regard to case or to white space around it, as it may come
    // straight out of a checksum file.
    void digest_in_upper_case_with_a_newline_matches() {
        const auto outcome = update::download_installer(request(
            url,
            QByteArray::fromStdString(sha256_hex(bytes)).toUpper().append("\n").toStdString()));
        QVERIFY2(outcome.ok(), outcome.error.c_str());
    }

    void unknown_size_reports_a_total_of_zero() {
        Progress progress;
        // A chunked answer carries no Content-Length, so the size is unknown until the end. The
        // total is then reported as 0, while the bytes done still count up to the real size.
        const auto outcome =
            update::download_installer(request(url + "?chunked=1", sha256_hex(bytes), &progress));
        QVERIFY2(outcome.ok(), outcome.error.c_str());
        QVERIFY(read_file(outcome.installer) == bytes);
        QVERIFY(!progress.empty());
        for (const auto& step : progress)
            QCOMPARE(step.second, std::uint64_t(0));
        QCOMPARE(progress.back().first, std::uint64_t(bytes.size()));
        const auto sent = session->service.requests("/download/release.bin");
        // The download is a plain public request and must not carry credentials to the file's
        // host.
        QVERIFY(!sent[0]["headers"].contains("Authorization"));
    }

    void without_a_digest_nothing_is_fetched_data() {
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << "";
        QTest::newRow("white space") << " \n";
    }
    void without_a_digest_nothing_is_fetched() {
        QFETCH(QString, digest);
        const auto outcome = update::download_installer(request(url, digest.toStdString()));
        QVERIFY(!outcome.ok());
        QVERIFY2(QString::fromStdString(outcome.error).contains("no SHA-256 checksum"),
                 outcome.error.c_str());
        // The refusal comes before any network traffic, not after a useless download.
        QCOMPARE(session->service.requests("/download/release.bin").size(), size_t(0));
        verify_nothing_left();
    }

    void mismatch_leaves_nothing() {
        // 16 + 48 = 64 digits make a digest of the right length, so the download fails on the
        // comparison and not on the digest's form. The capitals come back as small letters in the
        // message, which shows the normalised value.
        const std::string wrong = "ABCDEF0123456789" + std::string(48, '0');
        auto r = request(url, wrong);
        r.dest_path = own / "Setup.exe";
        const auto outcome = update::download_installer(r);
        // Whole digests: two that differ only after their first digits must look different.
        QCOMPARE(QString::fromStdString(outcome.error),
                 QString::fromStdString("Installer checksum mismatch: expected abcdef0123456789" +
                                        std::string(48, '0') + ", got " + sha256_hex(bytes)));
        verify_nothing_left();
        // The same for the default place: not even the private folder stays.
        QVERIFY(!update::download_installer(request(url, wrong)).ok());
        verify_nothing_left();
    }

    void existing_target_is_replaced() {
        const auto target = own / "Setup.exe";
        // The older content differs from the published bytes, so reading the target afterwards
        // tells which of the two is there.
        test::write_file(target, "an older download");
        auto r = request(url, sha256_hex(bytes));
        r.dest_path = target;
        const auto outcome = update::download_installer(r);
        QVERIFY2(outcome.ok(), outcome.error.c_str());
        QCOMPARE(outcome.installer, target);
        QVERIFY(read_file(target) == bytes);
        // One entry means that the new file took the old one's name and no partial file stayed
        // beside it.
        QCOMPARE(everything_in(own).size(), size_t(1));
    }

    // Each row breaks off the transfer its own way, with an older file at the target. The
    // silence outlasts the time-out by far: the transport measures it over a window of
    // several seconds.
    void failed_transfer_leaves_nothing_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("reason");
        QTest::newRow("silent past the time-out") << "?pause_after=100000&pause_ms=10000"
                                                  << "too slow";
        QTest::newRow("aborted midway") << "?abort_after=100000"
                                        << "";
        QTest::newRow("aborted midway, unknown size") << "?chunked=1&abort_after=100000"
                                                      << "";
        // Appended to the address this asks for "release.bin-missing", which was never published.
        QTest::newRow("not found") << "-missing"
                                   << "404";
    }
    void failed_transfer_leaves_nothing() {
        QFETCH(QString, query);
        QFETCH(QString, reason);
        // The final check wants `own` empty, so the older file must be gone as well: after a
        // failure nobody can mistake it for the new download.
        test::write_file(own / "Setup.exe", "an older download");
        Progress progress;
        auto r = request(url + query.toStdString(), sha256_hex(bytes), &progress);
        r.dest_path = own / "Setup.exe";
        r.timeout = std::chrono::seconds(1);
        const auto outcome = update::download_installer(r);
        QVERIFY(!outcome.ok());
        QVERIFY2(QString::fromStdString(outcome.error).contains(reason), outcome.error.c_str());
        // The other rows break off after 100000 bytes, past the first step of 65536. Requiring
        // that step proves that the transfer was under way when it failed; a 404 has no such
        // progress.
        if (reason != "404")
            QVERIFY(!progress.empty() && progress.back().first >= 65536);
        verify_nothing_left();
    }

    // Downloads that would go on for hours or fill the disk are stopped, and leave nothing.
    void stopped_downloads_leave_nothing_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("small_folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dripping") << "?drip=20" << false << false << "The server is too slow";
        QTest::newRow("cancelled") << "?delay_ms=200" << true << false << "Cancelled";
        QTest::newRow("endless into a small folder")
            << "?endless=1" << false << true << "Not enough free space in";
    }
    void stopped_downloads_leave_nothing() {
        QFETCH(QString, query);
        QFETCH(bool, cancel);
        QFETCH(bool, small_folder);
        QFETCH(QString, reason);
        const auto small = own / "small";
        if (small_folder) {
            std::filesystem::create_directories(small);
            // Mounting a file system of 8 MB needs root, hence the skip. The empty folder left by
            // a skip is cleared by the next init().
            if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=8m", "tmpfs",
                                            QString::fromStdString(small)}) != 0)
                QSKIP("needs a tmpfs mount (root)");
        }
        auto r = request(url + query.toStdString(), sha256_hex(bytes));
        // Shortens the period over which the speed is judged, so that the dripping row ends soon.
        r.min_speed_over = std::chrono::seconds(2);
        if (small_folder)
            r.dest_path = small / "Setup.exe";
        r.cancel = std::make_shared<std::atomic<bool>>(false);
        // Sets the flag from inside the first progress report, so the cancellation arrives while
        // the transfer runs. The lambda holds its own share of the flag.
        if (cancel)
            r.progress = [flag = r.cancel](std::uint64_t, std::uint64_t) { *flag = true; };
        const auto outcome = update::download_installer(r);
        std::error_code ignored;
        // Has to be read before the unmount, which would uncover the empty folder below and hide a
        // leftover. An error gives false and so fails the check.
        const bool small_empty = !small_folder || std::filesystem::is_empty(small, ignored);
        // Unmounted before the checks, since a failing one returns at once and would leave the
        // mount behind.
        if (small_folder)
            QProcess::execute("umount", {QString::fromStdString(small)});
        QVERIFY(!outcome.ok());
        QVERIFY2(QString::fromStdString(outcome.error).startsWith(reason), outcome.error.c_str());
        QVERIFY(small_empty);
        // The mount point itself would count as a leftover in verify_nothing_left().
        std::filesystem::remove_all(small);
        verify_nothing_left();
    }

    void failing_progress_callback_is_ignored() {
        auto r = request(url, sha256_hex(bytes));
        // A fault in the caller's display must not cost the user a download that is otherwise
        // complete.
        r.progress = [](std::uint64_t, std::uint64_t) { throw std::runtime_error("callback"); };
        const auto outcome = update::download_installer(r);
        QVERIFY2(outcome.ok(), outcome.error.c_str());
    }
};

QTEST_GUILESS_MAIN(TestInstallerDownload)
#include "test_installer_download.moc"
