// The controller on the offscreen platform: the open-image actions up to the editor, their
// balloons, the update balloon, the message for a desktop without a tray and the settings
// dialog's About buttons.
#include "app/glimbrel.h"
#include "capture/capture_modes.h"
#include "core/settings.h"
#include "onboarding/tutorial_window.h"
#include "settings_ui/settings_dialog.h"
#include "test_profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fstream>

// Drives one controller, shared by nearly all the tests, and reads its answers from the
// balloon_shown signal: a test prepares files, settings or the clipboard, calls an action and
// compares the balloons a spy has caught. Qt Test runs the slots in the order they are declared,
// and that order matters. The box about the missing tray has to be met first, as it comes from
// building the controller, and the test that ruins the settings folder has to stay last. The
// metatype declaration lets the icon be read back from the recorded signal arguments.
Q_DECLARE_METATYPE(QSystemTrayIcon::MessageIcon)

namespace fs = std::filesystem;
using glimbrel::app::Glimbrel;

namespace {

QString str(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Loads the whole record and writes it back with one key changed, so the other settings survive.
// The running controller sees the new value at its next action; the tests of open_latest_image
// depend on that.
void set_setting(const char* key, const std::string& value) {
    auto record = glimbrel::settings::load_settings();
    record[key] = value;
    glimbrel::settings::save_settings(record);
}

// QVERIFY in a helper returns from the helper only: the test is marked as failed, but its caller
// carries on.
void write_png(const fs::path& path) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(str(path), "PNG"));
}

} // namespace

class TestController : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    // Declared after the profile and therefore destroyed before it. It stays empty until
    // initTestCase, because a setting has to be stored before the controller is built.
    std::unique_ptr<Glimbrel> controller;

  private slots:
    void initTestCase() {
        // Stored first, so that the controller already finds it when it is constructed.
        set_setting("last_update_dismissed", "2.1.9");
        controller = std::make_unique<Glimbrel>(qApp);
    }

    // The offscreen platform has no system tray and no global hotkeys either: the box
    // names the commands to bind instead of claiming that hotkeys work, and copies one.
    void no_tray_is_told_once() {
        // The precondition of the whole test: with a tray present, there would be no reason for
        // the box.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                // Counted here and compared after the loop, since the checks inside it would pass
                // unnoticed if no box were found.
                ++boxes;
                QVERIFY(box->text().contains("no system tray"));
                QVERIFY(!box->text().contains("hotkeys work"));
                // Every capture mode, each on a line of its own.
                for (const auto& mode : glimbrel::capture::capture_modes())
                    QVERIFY2(box->text().contains(QString(" capture %1  (").arg(mode.word)),
                             mode.word);
                // bindsym is the word that i3 and Sway configuration files bind keys with.
                QVERIFY(box->text().contains("bindsym"));
                QPushButton* copy = nullptr;
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == "Copy command")
                        copy = qobject_cast<QPushButton*>(button);
                // Stops the test before a null pointer is clicked if no button carries that label.
                QVERIFY(copy);
                copy->click();
                // Only the end is compared; how the program itself is written in front of it is
                // left open.
                QVERIFY(QApplication::clipboard()->text().endsWith(" capture region"));
                // A message box normally closes when one of its buttons is clicked. This one has
                // to stay, so that the text can still be read after copying.
                QVERIFY(box->isVisible());
                box->close();
            }
        QCOMPARE(boxes, 1);
        // The tray object exists even where the desktop cannot show it.
        QVERIFY(controller->tray);
    }

    // Each fixture: "missing" (no such folder), "~missing" (the same written with "~"),
    // "text" (only text files), "corrupt" (a broken PNG beside an older good one), "good".
    void open_latest_image_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("text"); // {dir} and {home} are replaced; empty: no balloon
        QTest::addColumn<int>("icon");
        QTest::newRow("missing folder")
            << "missing"
            << "Save directory not found:\n{dir}" << int(QSystemTrayIcon::Warning);
        QTest::newRow("missing folder under ~")
            << "~missing"
            << "Save directory not found:\n{home}/Missing-shots" << int(QSystemTrayIcon::Warning);
        QTest::newRow("only text files")
            << "text"
            << "No image files found in:\n{dir}" << int(QSystemTrayIcon::Information);
        // The newest file decides: its failure is reported, and the older good image is not opened
        // in its place.
        QTest::newRow("newest image is corrupt")
            << "corrupt"
            << "Could not load image:\n{dir}/new.png\nUnable to read image data."
            << int(QSystemTrayIcon::Warning);
        // The empty text makes the test return early, so the 0 for the icon is never compared.
        QTest::newRow("good image") << "good"
                                    << "" << 0;
    }
    void open_latest_image() {
        QFETCH(QString, fixture);
        QFETCH(QString, text);
        QFETCH(int, icon);
        fs::path dir = glimbrel::test::scratch_dir("shots");
        std::string save_dir = dir.string();
        if (fixture == "missing") {
            // Moves dir itself to the folder that does not exist, so that {dir} in the expected
            // text names it.
            dir /= "gone";
            save_dir = dir.string();
        } else if (fixture == "~missing") {
            // The setting keeps the "~" as typed, while the balloon must show it replaced by HOME:
            // with /home/user it reads /home/user/Missing-shots.
            save_dir = "~/Missing-shots";
        } else if (fixture == "text") {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the controller looks.
            std::ofstream(dir / "notes.txt") << "not an image";
            std::ofstream(dir / "readme.md") << "# none";
        } else if (fixture == "corrupt") {
            write_png(dir / "old.png");
            // Set back by an hour, so that new.png is the newer one whatever the resolution of the
            // file times.
            fs::last_write_time(dir / "old.png",
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
            // Starts with the PNG signature, so the file is recognised as a PNG and fails while
            // its data is read, not as an unsupported format.
            std::ofstream(dir / "new.png") << "\x89PNG\r\n\x1a\n truncated";
        } else {
            write_png(dir / "shot.png");
        }
        set_setting("save_dir", save_dir);

        // Made anew for each row, so the counts start at zero although the controller is shared.
        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        controller->open_latest_image();
        if (text.isEmpty()) {
            QCOMPARE(balloons.count(), 0);
            return;
        }
        QCOMPARE(balloons.count(), 1);
        text.replace("{dir}", str(dir)).replace("{home}", qEnvironmentVariable("HOME"));
        QCOMPARE(balloons[0][0].toString(), "Glimbrel");
        QCOMPARE(balloons[0][1].toString(), text);
        QCOMPARE(int(balloons[0][2].value<QSystemTrayIcon::MessageIcon>()), icon);
        QCOMPARE(balloons[0][3].toInt(), 3000);
    }

    // The balloon says why: not an image, too large to open, missing.
    void file_that_does_not_load_data() {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        // Gives every bad file to both actions, which makes six rows; opening and uploading must
        // explain a failure in the same words.
        for (const bool upload : {false, true}) {
            const char* action = upload ? "Upload..." : "Open image...";
            QTest::addRow("%s not an image", action) << upload << "broken.png"
                                                     << "Unsupported image format.";
            // The limit is asked from the image reader, so the expected text follows the setting
            // in force.
            QTest::addRow("%s too large", action)
                << upload << "huge.bmp"
                << QString(
                       "The image is 16000 × 16000 pixels, more than the %1 MB an image may take.")
                       .arg(QImageReader::allocationLimit());
            QTest::addRow("%s missing", action) << upload << "gone.png"
                                                << "No such file.";
        }
    }
    void file_that_does_not_load() {
        QFETCH(bool, upload);
        QFETCH(QString, file);
        QFETCH(QString, why);
        const fs::path dir = glimbrel::test::scratch_dir("files");
        std::ofstream(dir / "broken.png") << "not a png at all";
        // A bitmap header announcing 16 000 × 16 000 pixels, and nothing after it.
        std::string bmp = std::string("BM") + std::string(8, '\0') + "\x36" + std::string(3, '\0') +
                          "\x28" + std::string(3, '\0') + "\x80\x3e" + std::string(2, '\0') +
                          "\x80\x3e" + std::string(2, '\0') + "\x01" + std::string(1, '\0') +
                          "\x18" + std::string(25, '\0');
        // Width and height are the bytes 80 3e, low byte first: 0x3e80 is 16000. The header is
        // built from std::string parts because its zero bytes would end a C string; it comes to 54
        // bytes, the 0x36 it gives as the start of the pixels.
        std::ofstream(dir / "huge.bmp", std::ios::binary) << bmp;
        write_png(dir / "fine.png");
        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        const auto open = [&](const fs::path& path) {
            upload ? controller->upload_image_path(str(path))
                   : controller->open_image_path(str(path));
        };

        // A good image first shows that the action is silent on success, so the one balloon
        // counted below belongs to the bad file.
        open(dir / "fine.png");
        QCOMPARE(balloons.count(), 0);
        open(dir / file.toStdString());
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons[0][1].toString(),
                 "Could not load image:\n" + str(dir / file.toStdString()) + "\n" + why);
        QCOMPARE(balloons[0][2].value<QSystemTrayIcon::MessageIcon>(), QSystemTrayIcon::Warning);
    }

    // Takes one spy through three clipboard contents, so the counts add up: words give the first
    // balloon, a broken image the second, and a good image none.
    void clipboard_without_image() {
        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        QGuiApplication::clipboard()->setText("only words");
        controller->open_from_clipboard();
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons[0][1].toString(), "No image found on the clipboard.");
        QCOMPARE(balloons[0][2].value<QSystemTrayIcon::MessageIcon>(),
                 QSystemTrayIcon::Information);

        // An image that does not decode is told as such, not as no image.
        auto* undecodable = new QMimeData;
        undecodable->setData("image/png", "\x89PNG\r\n\x1a\n but then nothing of a picture");
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(undecodable);
        controller->open_from_clipboard();
        QCOMPARE(balloons.count(), 2);
        // The fixed beginning is 36 characters long; more than 40 in all means that a reason
        // follows it, whatever its wording.
        QVERIFY2(balloons[1][1].toString().startsWith("Could not load the clipboard image: ") &&
                     balloons[1][1].toString().size() > 40,
                 qPrintable(balloons[1][1].toString()));
        QCOMPARE(balloons[1][2].value<QSystemTrayIcon::MessageIcon>(), QSystemTrayIcon::Warning);

        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        controller->open_from_clipboard();
        QCOMPARE(balloons.count(), 2);
    }

    // The settings dialog the tray opens: its About buttons reach the update check and the
    // tutorial.
    void about_page_reaches_the_update_check_and_the_tutorial() {
        glimbrel::app::ControllerDialogs dialogs;
        const std::unique_ptr<QWidget> dialog(
            dialogs.make_settings_dialog(nullptr, glimbrel::settings_ui::SettingsDialog::ABOUT));
        dialog->show();
        // Finds a button by its present label, or gives null. The cast is needed because both
        // returns of a lambda must have the same type.
        const auto button = [&](const QString& text) {
            for (auto* found : dialog->findChildren<QAbstractButton*>())
                if (found->text() == text)
                    return found;
            return static_cast<QAbstractButton*>(nullptr);
        };

        // The pointer is kept because the label changes with the click, after which a search for
        // the old text would find nothing.
        QAbstractButton* check = button("Check for Updates");
        check->click();
        // Compared before any event is processed, so the answer to the check cannot have changed
        // the label back yet.
        QCOMPARE(check->text(), QString("Checking..."));
        // The service base is a closed port: the check fails at once.
        QMessageBox* failed = nullptr;
        // Runs the event loop and calls the lambda again until the box is visible; the lambda also
        // leaves the box in failed for the checks below.
        QTRY_VERIFY([&] {
            failed = dialog->findChild<QMessageBox*>();
            return failed && failed->isVisible();
        }());
        QCOMPARE(failed->windowTitle(), QString("Update Check Failed"));
        QCOMPARE(check->text(), QString("Check for Updates"));
        failed->close();

        QString tutorial;
        QTimer closer;
        closer.setInterval(20);
        // The tutorial is modal and holds up the click that opens it, so the timer has to look at
        // it and close it from within. It ticks every 20 ms until the tutorial is the active modal
        // window.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* window = qobject_cast<glimbrel::onboarding::TutorialWindow*>(
                    QApplication::activeModalWidget())) {
                tutorial = window->windowTitle();
                QCOMPARE(window->parentWidget(), dialog.get());
                window->reject();
            }
        });
        // Must run before the click below, which returns only once the tutorial is closed.
        closer.start();
        button("Replay Tutorial")->click();
        // An empty title here would mean that no tutorial ever appeared.
        QCOMPARE(tutorial, QString("Welcome to Glimbrel"));
    }

    // Last: the per-user folder is taken by a plain file, so no save works from here on.
    void settings_that_cannot_be_saved_are_told_once() {
        QSignalSpy balloons(controller.get(), &Glimbrel::balloon_shown);
        fs::remove_all(profile.user_dir());
        // A plain file under the folder's name keeps settings.json from being created beneath it.
        std::ofstream(profile.user_dir()) << "not a folder";
        // Three rounds give the warning the chance to repeat; the short wait lets pending events
        // deliver it.
        for (int i = 0; i < 3; ++i) {
            controller->open_latest_image();
            QTest::qWait(20);
        }
        QStringList warnings;
        // Told apart by title, because open_latest_image may show balloons of its own, titled
        // "Glimbrel".
        for (const auto& balloon : balloons)
            if (balloon[0].toString().contains("Settings"))
                warnings << balloon[1].toString();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith("Settings cannot be saved: ") &&
                     warnings[0].contains("settings.json"),
                 qPrintable(warnings[0]));
    }
};

// The test object is created after the application and destroyed before it, so the controller it
// owns never outlives the QApplication.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestController test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_controller.moc"
