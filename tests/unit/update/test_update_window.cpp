// The About page's update flow on the real X server: "Check for Updates", the update window
// through its states, the boxes, and the start of a verified release.
#include "core/build_info.h"
#include "core/logging.h"
#include "fake_release_log.h"
#include "file_bytes.h"
#include "release_service.h"
#include "update/update_flow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

using namespace glimbrel;
using test::read_file;

namespace {

// The settings dialog's part in the flow: a window with the About page's button.
struct AboutPage {
    // Must stay the first member: the button's initialiser already uses it as parent. The dialog
    // owns the button, which is why nothing here deletes it.
    QDialog dialog;
    QPushButton* check = new QPushButton("Check for Updates", &dialog);
    update::UpdateFlow* flow;

    // `program` is the file that an update will replace. Tests pass a copy, or a path that does
    // not exist to make the installation fail.
    explicit AboutPage(const std::filesystem::path& program) {
        flow = new update::UpdateFlow(&dialog, check, program);
        (new QVBoxLayout(&dialog))->addWidget(check);
        QObject::connect(check, &QPushButton::clicked, flow,
                         &update::UpdateFlow::check_for_updates);
        dialog.show();
    }
};

// The open message box titled `title`, once there is one.
QMessageBox* wait_for_box(const QString& title) {
    // Up to 500 × 20 ms = 10 s, with events handled in between so that the box can open. A test
    // that expects no box waits the whole time.
    for (int i = 0; i < 500; ++i) {
        // The list holds hidden windows too, hence the test for visibility.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->isVisible() && box->windowTitle() == title)
                return box;
        QTest::qWait(20);
    }
    // Callers check for null before using the box.
    return nullptr;
}

// The text is found through the label's object name, so renaming it in the window breaks these
// tests.
QString status_of(update::UpdateWindow* window) {
    return window->findChild<QLabel*>("status")->text();
}

QPushButton* install_button(update::UpdateWindow* window) {
    return window->findChild<QPushButton*>("install");
}

} // namespace

// Most tests follow one path: offer() publishes a release and clicks the page's button,
// install_from() also presses "Install Now", and the test then reads the window, the boxes and the
// program file. Slow or broken transfers are asked for through the query behind the release's
// address. Everything runs on the test's thread, so a state changes only while events are handled,
// as in QTest::qWait.
class TestUpdateWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ReleaseService> session;
    std::filesystem::path dir;
    const std::string release = read_file(FAKE_RELEASE);
    std::string url;

    // A copy of an older program in a folder of its own, for a release to replace.
    std::filesystem::path program_copy() {
        // Named after the running test, so no test finds a program or a log that another one left.
        const auto folder = dir / QTest::currentTestFunction();
        std::filesystem::create_directories(folder);
        const auto program = folder / "glimbrel";
        test::write_file(program, "#!/bin/sh\n");
        chmod(program.c_str(), 0755);
        // The release started later inherits this variable and writes its run there.
        qputenv("GLIMBREL_FAKE_RELEASE_LOG", (folder / "runs.log").c_str());
        return program;
    }

    // Publishes the release at `address` (the published file plus a query) and opens the
    // update window through the button; null when it does not open.
    update::UpdateWindow* offer(AboutPage& page, const std::string& address,
                                const std::string& changelog = "Faster uploads.",
                                const std::string& version = "9.0.0") {
        // The digest is that of the whole file whatever the query says, so a slowed transfer still
        // verifies once it is complete.
        session->service.set_release(
            ReleaseService::manifest("linux", version, address, sha256_hex(release), changelog));
        QTest::mouseClick(page.check, Qt::LeftButton);
        // Waits up to 10 s for a window that exists and is shown, since the answer to the check
        // comes later than the click.
        for (int i = 0; i < 500 && !(page.flow->window() && page.flow->window()->isVisible()); ++i)
            QTest::qWait(20);
        return page.flow->window();
    }

    // Opens the update window on the release at `address` and presses "Install Now".
    update::UpdateWindow* install_from(AboutPage& page, const std::string& address) {
        update::UpdateWindow* window = offer(page, address);
        // Without a window there is nothing to press, and the null goes back to the test, which
        // checks it.
        if (window)
            QTest::mouseClick(install_button(window), Qt::LeftButton);
        return window;
    }

  private slots:
    void initTestCase() {
        // As in the program, which lives in the tray: otherwise the quit closes the last
        // window, which queues a second quit for later.
        QApplication::setQuitOnLastWindowClosed(false);
        session = std::make_unique<ReleaseService>();
        dir = test::scratch_dir("window");
        // Downloads land below this folder, where tests can look for leftovers without meeting
        // files of other programs.
        qputenv("TMPDIR", test::scratch_dir("tmp").c_str());
        // very_long_version() reads this file to find the full text of its box.
        log::log_to_file(dir / "test.log");
        url = session->service.publish_download("release.bin", release);
    }
    void init() { session->service.reset(); }

    void up_to_date() {
        AboutPage page(program_copy());
        // The published version equals the running one, so there is nothing newer to offer.
        session->service.set_release(ReleaseService::manifest("linux", APP_VERSION, url, "ab"));
        QTest::mouseClick(page.check, Qt::LeftButton);
        // Read directly after the click, with no events handled in between: the button changes
        // within the click itself, which leaves no gap for a second check.
        QCOMPARE(page.check->text(), QString("Checking..."));
        QVERIFY(!page.check->isEnabled());
        QMessageBox* box = wait_for_box("Up to Date");
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Glimbrel v") + APP_VERSION +
                                  " is the latest version.\n\nYou have the most recent build "
                                  "for Linux.");
        // The button is usable again while the box is still open.
        QCOMPARE(page.check->text(), QString("Check for Updates"));
        QVERIFY(page.check->isEnabled());
        QVERIFY(!page.flow->window());
        box->accept();
    }

    void unreachable_server() {
        AboutPage page(program_copy());
        session->service.script("/api/releases/latest", nlohmann::json::array({{{"drop", true}}}));
        QTest::mouseClick(page.check, Qt::LeftButton);
        QMessageBox* box = wait_for_box("Update Check Failed");
        QVERIFY(box);
        QCOMPARE(box->text(),
                 QString("Could not reach the update server. Please try again later."));
        box->accept();
    }

    // A check that hangs gives the button back after 8 seconds, before its answer comes.
    void hung_check_gives_the_button_back() {
        AboutPage page(program_copy());
        session->service.set_release(ReleaseService::manifest("linux", APP_VERSION, url, "ab"));
        // 9.5 s is more than the 8 s after which the button comes back. The limit of 9 s below
        // ends before the answer, so only the flow's own timer can restore the text in time.
        session->service.script("/api/releases/latest",
                                nlohmann::json::array({{{"delay_ms", 9500}}}));
        QTest::mouseClick(page.check, Qt::LeftButton);
        QCOMPARE(page.check->text(), QString("Checking..."));
        QTRY_COMPARE_WITH_TIMEOUT(page.check->text(), QString("Check for Updates"), 9000);
        QVERIFY(page.check->isEnabled());
        // The late answer is not thrown away: its box still opens after the button has come back.
        QMessageBox* box = wait_for_box("Up to Date");
        QVERIFY(box);
        box->accept();
    }

    void offered_window() {
        AboutPage page(program_copy());
        // The changelog comes from the server, so markup in it must appear as typed and not be
        // rendered.
        update::UpdateWindow* window = offer(page, url, "Line one\n<b>not bold</b>");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Update Available — Glimbrel"));
        QVERIFY(window->isModal());
        QCOMPARE(window->parentWidget(), &page.dialog);
        QStringList labels;
        for (auto* label : window->findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.join("|").contains("Glimbrel v9.0.0"));
        QVERIFY(labels.contains(QString("You're on v") + APP_VERSION +
                                ". A new version is ready to install."));
        QCOMPARE(window->findChild<QPlainTextEdit*>("changelog")->toPlainText(),
                 QString("Line one\n<b>not bold</b>"));
        QCOMPARE(status_of(window), QString());
        QVERIFY(!window->findChild<QProgressBar*>("progress")->isVisible());
        QVERIFY(install_button(window)->isEnabled());

        // "Remind Me Later" closes it and records nothing.
        QPushButton* later = nullptr;
        // This button is looked up by its caption.
        for (auto* button : window->findChildren<QPushButton*>())
            if (button->text() == "Remind Me Later")
                later = button;
        QTest::mouseClick(later, Qt::LeftButton);
        // The window may disappear only after further events, so the check is repeated for a
        // while.
        QTRY_VERIFY(!page.flow->window());
        // Looking at an offer and putting it off must not fetch the file.
        QCOMPARE(session->service.requests("/download/release.bin").size(), size_t(0));
    }

    // With no changelog the view is not created at all, rather than shown without text.
    void no_changelog_no_view() {
        AboutPage page(program_copy());
        update::UpdateWindow* window = offer(page, url, "");
        QVERIFY(window);
        QVERIFY(!window->findChild<QPlainTextEdit*>("changelog"));
        window->reject();
    }

    void download_install_and_quit() {
        const auto program = program_copy();
        AboutPage page(program);
        // Set up before the click, so that no signal can slip by; its argument later gives the
        // installer's path.
        QSignalSpy started(page.flow, &update::UpdateFlow::installer_started);
        // The delay stretches the transfer, so that the states in between can be seen.
        update::UpdateWindow* window = install_from(page, url + "?delay_ms=150");
        QVERIFY(window);
        auto* bar = window->findChild<QProgressBar*>("progress");
        // These states too are set within the click, so the button is disabled before a second
        // click can arrive.
        QCOMPARE(install_button(window)->text(), QString("Downloading..."));
        QVERIFY(!install_button(window)->isEnabled());
        QVERIFY(bar->isVisible());
        QCOMPARE(status_of(window), QString("Downloading Glimbrel v9.0.0…"));

        // Computed as the window shows it, in units of 1048576 bytes with one decimal.
        const QString total = QString::number(release.size() / 1048576.0, 'f', 1);
        // The second group captures the percentage. The total is escaped because its decimal point
        // would otherwise match any character.
        const QRegularExpression progress("^Downloading — (\\d+\\.\\d) MB of " +
                                          QRegularExpression::escape(total) + " MB \\((\\d+)%\\)$");
        QTRY_VERIFY_WITH_TIMEOUT(progress.match(status_of(window)).hasMatch(), 10000);
        const int percent = progress.match(status_of(window)).captured(2).toInt();
        // Below 100 proves that a step on the way was seen and not just the end.
        QVERIFY(percent < 100);
        QCOMPARE(bar->maximum(), 100);
        QVERIFY(bar->value() >= percent);

        QTRY_COMPARE_WITH_TIMEOUT(status_of(window),
                                  QString("Download complete. Glimbrel will close, install "
                                          "v9.0.0, and relaunch automatically."),
                                  10000);
        QCOMPARE(bar->value(), 100);
        QVERIFY(started.isEmpty()); // not before 600 ms
        // Then the application is told to quit: its event loop ends.
        QTimer limit;
        // A guard against hanging: if the quit never comes, the loop ends with code 1 and the
        // comparison with 0 fails.
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        limit.start(10000);
        // The pause before the start also lets the test get here in time: a quit has an effect
        // only on a loop that is already running.
        QCOMPARE(QApplication::exec(), 0);
        limit.stop();
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(!page.flow->window());
        QVERIFY(read_file(program) == release);
        const auto run = test::wait_for_fake_release(program.parent_path() / "runs.log");
        QCOMPARE(QString::fromStdString(run.value("program", "")),
                 QString::fromStdString(program.string()));
        // The verified file, now the program, is gone from the temporary folder.
        const std::filesystem::path installer = started.at(0).at(0).toString().toStdString();
        // Neither the installer nor the private folder around it may stay behind after a
        // successful update.
        QVERIFY(!std::filesystem::exists(installer));
        QVERIFY(!std::filesystem::exists(installer.parent_path()));
    }

    void unknown_size_shows_a_busy_bar() {
        AboutPage page(program_copy());
        update::UpdateWindow* window = install_from(page, url + "?chunked=1&delay_ms=150");
        QVERIFY(window);
        auto* bar = window->findChild<QProgressBar*>("progress");
        const QRegularExpression progress("^Downloading — \\d+\\.\\d MB$");
        // Without a known size the status names only the amount done, with neither a total nor a
        // percentage.
        QTRY_VERIFY_WITH_TIMEOUT(progress.match(status_of(window)).hasMatch(), 10000);
        // Minimum and maximum both at 0 are what makes a QProgressBar show a busy indicator
        // instead of a share.
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
        QSignalSpy started(page.flow, &update::UpdateFlow::installer_started);
        // An unknown size does not keep the update from being finished and started.
        QVERIFY(started.wait(10000));
    }

    void percentage_never_passes_100() {
        // The window is driven directly here, without flow or service, because the transfer itself
        // would not deliver such numbers on demand.
        update::UpdateWindow window("9.0.0", "", nullptr);
        window.show_downloading("9.0.0");
        // 3 of 2 MB would be 150%. The amounts are shown as reported, while the percentage and the
        // bar stop at 100.
        window.show_progress(3 * 1048576, 2 * 1048576);
        QCOMPARE(status_of(&window), QString("Downloading — 3.0 MB of 2.0 MB (100%)"));
        QCOMPARE(window.findChild<QProgressBar*>("progress")->value(), 100);
    }

    void failed_download_can_be_retried() {
        AboutPage page(program_copy());
        update::UpdateWindow* window = offer(page, url);
        QVERIFY(window);
        // Only one answer is scripted, so the first download fails and the second press gets the
        // real file.
        session->service.script("/download/release.bin",
                                nlohmann::json::array({{{"status", 503}, {"body", "{}"}}}));
        QTest::mouseClick(install_button(window), Qt::LeftButton);
        QMessageBox* box = wait_for_box("Download Failed");
        QVERIFY(box);
        // The box belongs to the update window and not to the dialog behind it, so it opens above
        // the offer.
        QCOMPARE(box->parentWidget(), window);
        QCOMPARE(box->text(),
                 QString::fromStdString("Could not download the update:\nThe server answered 503 "
                                        "Service Unavailable\n\nYou can retry or download the "
                                        "installer manually from " +
                                        session->service.base_url()));
        // The window is back in the state of the offer, with status and bar cleared and the button
        // ready for another try.
        QCOMPARE(status_of(window), QString());
        QVERIFY(!window->findChild<QProgressBar*>("progress")->isVisible());
        QVERIFY(install_button(window)->isEnabled());
        QCOMPARE(install_button(window)->text(), QString("Install Now"));
        box->accept();

        QSignalSpy started(page.flow, &update::UpdateFlow::installer_started);
        QTest::mouseClick(install_button(window), Qt::LeftButton);
        QVERIFY(started.wait(10000));
    }

    void install_failure_keeps_the_download() {
        // This folder is never created, so the download succeeds and only the installation fails.
        AboutPage page(dir / "gone" / "glimbrel");
        QSignalSpy started(page.flow, &update::UpdateFlow::installer_started);
        update::UpdateWindow* window = offer(page, url);
        QVERIFY(window);
        QTest::mouseClick(install_button(window), Qt::LeftButton);
        QMessageBox* box = wait_for_box("Install Failed");
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), window);
        // The text has a fixed order of lines: the headline, the reason, a separating line, the
        // note and, at index 4, the path of the downloaded file.
        const QStringList lines = box->text().split('\n');
        QCOMPARE(lines.at(0), QString("Could not launch the installer:"));
        QVERIFY(lines.at(1).startsWith(
            "Cannot find " + QString::fromStdString((dir / "gone" / "glimbrel").string())));
        QCOMPARE(lines.at(3), QString("The downloaded installer is at:"));
        // The file is complete and still there, so the user can install it by hand with the path
        // from the box.
        QVERIFY(read_file(lines.at(4).toStdString()) == release);
        QVERIFY(page.flow->window()); // the program keeps running, the window stays
        QVERIFY(started.isEmpty());
        box->accept();
    }

    // Cancel stops a download that would crawl on for hours: the offer is back, no failure
    // box, nothing left in the temporary folder, and Install Now starts afresh.
    void a_download_can_be_cancelled() {
        const std::filesystem::path temp = std::getenv("TMPDIR");
        // Counts only the top level, which is enough because each download has a private folder of
        // its own there.
        const auto entries = [&temp] {
            return std::distance(std::filesystem::directory_iterator(temp),
                                 std::filesystem::directory_iterator());
        };
        // Not necessarily 0: a failed installation keeps its download, and other tests share this
        // folder. Only the difference counts.
        const auto before = entries();
        AboutPage page(program_copy());
        // The slow drip keeps the transfer going long enough for the click on Cancel to meet it.
        update::UpdateWindow* window = install_from(page, url + "?drip=2");
        QVERIFY(window);
        auto* cancel = window->findChild<QPushButton*>("cancel_download");
        QVERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The button is enabled again only after the download has really stopped, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(install_button(window)->isEnabled(), 5000);
        QCOMPARE(install_button(window)->text(), QString("Install Now"));
        QVERIFY(!cancel->isVisible());
        // Costs the full 10 s of wait_for_box(), which also gives a late failure the time to show
        // itself.
        QVERIFY(!wait_for_box("Download Failed"));
        QCOMPARE(entries(), before);
    }

    // A version of 3 000 pieces still names a file that can be written, and no window or box
    // grows to its length; the log keeps the box's whole text.
    void very_long_version() {
        std::string version = "9";
        // Gives 1 + 3000 × 2 = 6001 characters, far above the 255 bytes that common Linux file
        // systems allow for a file name.
        for (int i = 0; i < 3000; ++i)
            version += ".1";
        // The missing program makes the installation fail, which brings up the box that names the
        // downloaded file.
        AboutPage page(dir / "gone" / "glimbrel");
        update::UpdateWindow* window = offer(page, url, "Faster uploads.", version);
        QVERIFY(window);
        for (const QLabel* label : window->findChildren<QLabel*>())
            QVERIFY2(label->text().size() < 200, qPrintable(label->text().left(200)));
        QTest::mouseClick(install_button(window), Qt::LeftButton);
        QMessageBox* box = wait_for_box("Install Failed");
        QVERIFY(box);
        // The path is part of this text, so the limit also holds for the line that names the
        // installer.
        for (const QString& line : box->text().split('\n'))
            QVERIFY2(line.size() <= 160, qPrintable(line.left(200)));
        // The whole path stays within reach, however long the test's folder is.
        const QString whole = box->detailedText().isEmpty() ? box->text() : box->detailedText();
        // value() gives an empty string when there are fewer lines, so the test then fails in the
        // comparison below instead of stopping on a bad index.
        const QString installer = whole.split('\n').value(4);
        QVERIFY(read_file(installer.toStdString()) == release);
        QVERIFY(QString::fromStdString(read_file(dir / "test.log"))
                    .contains("Install Failed: Could not launch the installer:\nCannot find"));
        box->accept();
    }

    void closing_the_window_does_not_stop_the_download() {
        const auto program = program_copy();
        AboutPage page(program);
        QSignalSpy started(page.flow, &update::UpdateFlow::installer_started);
        update::UpdateWindow* window = install_from(page, url + "?delay_ms=150");
        QVERIFY(window);
        // Closes the window while the delayed transfer is still running.
        window->reject();
        QTRY_VERIFY(!page.flow->window());
        // The flow and not the window carries the download, so it goes on to install and start the
        // release unseen.
        QVERIFY(started.wait(10000));
        QVERIFY(read_file(program) == release);
    }

    void closed_dialog_abandons_the_download() {
        const auto program = program_copy();
        // Held by pointer, so that the page can be destroyed in the middle of the transfer.
        auto page = std::make_unique<AboutPage>(program);
        update::UpdateWindow* window = install_from(*page, url + "?delay_ms=150");
        QVERIFY(window);
        // Takes the dialog away and with it the flow; from here on `window` must not be used.
        page.reset();
        // Leaves time for a download that wrongly went on to reach the installation; the untouched
        // program then shows that it did not.
        QTest::qWait(2000);
        QCOMPARE(read_file(program), std::string("#!/bin/sh\n"));
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "test_update_window.moc"
