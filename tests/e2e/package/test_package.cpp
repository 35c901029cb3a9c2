// The Debian package, made by CPack from this build: its control fields, that apt would
// install it here, and what it installs. apt cannot really install it on the test machine,
// so the package is unpacked into a throw-away root (dpkg -x) and the program started from
// there finds its icon under that root's share/glimbrel and docks in the tray.
#include "e2e_process.h"
#include "test_profile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using glimbrel::test::docked_icon;
using glimbrel::test::Finished;
using glimbrel::test::poll;
using glimbrel::test::run_to_end;

namespace {

// Pixels of the icon's gold face, which the painted stand-in icon does not have.
int gold_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each pixel that meets all conditions adds 1. For example 212,170,80 counts, as red
            // exceeds blue by 132; white fails on green, and a grey fails because its red and blue
            // are equal. A null image gives 0.
            count += c.red() > 160 && c.green() > 120 && c.green() < 210 && c.blue() < 150 &&
                     c.red() - c.blue() > 60;
        }
    return count;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile;
    // Root of what this test writes itself: the package, the unpacked tree, the runtime folder and
    // the autostart configuration each get their own subfolder.
    const std::filesystem::path scratch = glimbrel::test::scratch_dir("package");
    QString deb;
    QString root;
    QProcess app;

    // Maps a path below /usr to the unpacked tree, so "bin/glimbrel" becomes root +
    // "/usr/bin/glimbrel". It is usable only after initTestCase has set root.
    QString installed(const QString& path) const { return root + "/usr/" + path; }

  private slots:
    // Every test relies on deb and root from here. Qt Test runs none of them if a check in this
    // function fails.
    void initTestCase() {
        const QString out = QString::fromStdString((scratch / "out").string());
        const Finished cpack =
            run_to_end(CPACK_COMMAND, {"-G", "DEB", "-B", out, "--config", CPACK_CONFIG}, 150000);
        QVERIFY2(cpack.code == 0, qPrintable(cpack.output + cpack.error));
        const QStringList debs = QDir(out).entryList({"*.deb"}, QDir::Files);
        // Exactly one package is expected in the output folder, so that first() below cannot pick
        // the wrong one.
        QCOMPARE(debs.size(), 1);
        // The underscore after the version matters: with version 1.2, a file named
        // "glimbrel_1.2.1_amd64.deb" is refused.
        QVERIFY2(debs.first().startsWith(QString("glimbrel_%1_").arg(PACKAGE_VERSION)),
                 qPrintable(debs.first()));
        deb = out + "/" + debs.first();

        root = QString::fromStdString((scratch / "root").string());
        // Extracts the files without running maintainer scripts or touching the package database,
        // so no root rights are needed.
        const Finished unpack = run_to_end("dpkg-deb", {"-x", deb, root});
        QVERIFY2(unpack.code == 0, qPrintable(unpack.error));
    }

    // The tray test normally ends the program itself with "quit"; the kill is for a test that
    // stopped early and left it running.
    void cleanup() {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    // The dependencies come from the libraries the program links.
    void control_fields() {
        const Finished fields =
            run_to_end("dpkg-deb", {"-f", deb, "Package", "Version", "Depends"});
        QCOMPARE(fields.code, 0);
        // The newline is part of the text looked for, so a longer name such as "glimbrel-dev" does
        // not pass. The version check below works the same way.
        QVERIFY2(fields.output.contains("Package: glimbrel\n"), qPrintable(fields.output));
        QVERIFY(fields.output.contains(QString("Version: %1\n").arg(PACKAGE_VERSION)));
        // Plain substring checks on the output, so a version constraint or a suffix behind the
        // name, as in "libqt6widgets6t64", still matches.
        for (const char* library : {"libc6", "libqt6widgets6", "libqt6network6", "libqt6svg6",
                                    "libqt6keychain1", "libcurl4", "libssh-4", "libxcb1"})
            QVERIFY2(fields.output.contains(library), library);
    }

    // apt resolves the package's dependencies against this machine (a simulated install).
    void apt_would_install_it() {
        if (QStandardPaths::findExecutable("apt-get").isEmpty())
            QSKIP("no apt-get");
        // The simulation needs no root rights. As deb is a path with slashes, apt takes it as a
        // local file and not as the name of a package in its sources.
        const Finished apt = run_to_end("apt-get", {"install", "--simulate", deb});
        QVERIFY2(apt.code == 0, qPrintable(apt.error));
        // A zero exit code does not prove that something would be installed; the simulation prints
        // an "Inst" line for each package that would be.
        QVERIFY2(apt.output.contains("Inst glimbrel"), qPrintable(apt.output));
    }

    void installed_files() {
        QVERIFY(QFileInfo(installed("bin/glimbrel")).isExecutable());
        const Finished entry =
            run_to_end("desktop-file-validate",
                       {installed("share/applications/com.example.glimbrel.desktop")});
        // The validator can print warnings and hints and still exit with 0, so its output has to
        // be empty as well.
        QVERIFY2(entry.code == 0 && (entry.output + entry.error).isEmpty(),
                 qPrintable(entry.output + entry.error));
        const Finished metainfo = run_to_end(
            "appstreamcli", {"validate", "--no-net",
                             installed("share/metainfo/com.example.glimbrel.metainfo.xml")});
        // Here the exit code decides, because the tool reports on its standard output even on
        // success. With --no-net it does not look up the addresses named in the file, so the
        // result does not depend on a network.
        QVERIFY2(metainfo.code == 0, qPrintable(metainfo.output + metainfo.error));

        QVERIFY(
            QFile::exists(installed("share/icons/hicolor/scalable/apps/com.example.glimbrel.svg")));
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            // Both %1 marks take the same number, so 48 gives the folder "48x48". A missing file
            // loads as a null image and fails the size check.
            const QImage icon(installed(
                QString("share/icons/hicolor/%1x%1/apps/com.example.glimbrel.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
            // More than a third of the area must be gold. For 16 x 16 the bound is 256 / 3 = 85 in
            // whole numbers, so at least 86 pixels are needed.
            QVERIFY(gold_pixels(icon) > size * size / 3);
        }
        for (const char* file : {"glimbrel.ico", "glimbrel-icon.svg", "glimbrel-logo.svg",
                                 "glimbrel-autostart.desktop"})
            QVERIFY2(QFile::exists(installed(QString("share/glimbrel/") + file)), file);
    }

    void installed_program_docks_with_its_icon() {
        glimbrel::test::use_own_runtime_dir(QString::fromStdString((scratch / "runtime").string()));
        glimbrel::test::skip_first_run_welcome();

        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(installed("bin/glimbrel"), {});
        QVERIFY(app.waitForStarted());
        const auto icon = poll(15000, docked_icon);
        QVERIFY2(icon, "the installed program never docked its icon");
        // The icon's window can be docked before its picture is painted, so the grab waits a
        // little.
        QTest::qWait(500);
        // The window id is a hexadecimal string, hence base 16, which also accepts a leading 0x.
        // The grab reads what is really on the screen, not what the program meant to show.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(icon->id.toULongLong(nullptr, 16))
                                 .toImage();
        // Half the share asked of the icon files. A 24 x 24 tray window needs more than 576 / 6 =
        // 96 gold pixels.
        QVERIFY2(gold_pixels(shown) > shown.width() * shown.height() / 6,
                 "the tray shows the stand-in icon, not the installed one");

        // A second start of the same binary passes "quit" to the running one. Both must exit with
        // 0, and the exit code of app is read after the wait, when it is valid.
        const Finished quit = run_to_end(installed("bin/glimbrel"), {"quit"});
        QCOMPARE(quit.code, 0);
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitCode(), 0);
    }

    // `autostart on` writes the shipped entry with the installed program as its command.
    void autostart_on_and_off() {
        const QString config = QString::fromStdString((scratch / "config").string());
        // Child processes inherit this, so the autostart entry lands in the scratch folder and the
        // real configuration of whoever runs the test stays untouched.
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        const QString entry = config + "/autostart/glimbrel.desktop";

        const Finished on = run_to_end(installed("bin/glimbrel"), {"autostart", "on"});
        QCOMPARE(on.code, 0);
        QCOMPARE(on.output, "Glimbrel will start at login (" + entry + ").\n");
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The newlines on both sides make this a match of the whole line: the quoted path and no
        // further arguments.
        QVERIFY2(text.contains("\nExec=\"" + installed("bin/glimbrel") + "\"\n"), qPrintable(text));
        QVERIFY(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
        const Finished valid = run_to_end("desktop-file-validate", {entry});
        QVERIFY2(valid.code == 0 && (valid.output + valid.error).isEmpty(),
                 qPrintable(valid.output + valid.error));

        // Turning autostart off must remove the entry altogether; an entry left behind with its
        // enabled key set to false would fail the check below.
        const Finished off = run_to_end(installed("bin/glimbrel"), {"autostart", "off"});
        QCOMPARE(off.code, 0);
        QVERIFY(!QFile::exists(entry));
    }
};

QTEST_MAIN(TestPackage)
#include "test_package.moc"
