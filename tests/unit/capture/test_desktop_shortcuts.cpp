// The commands offered for the desktop's own shortcuts, as a shell reads them back.
#include "capture/desktop_shortcuts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace glimbrel;

// Checks that the command built for a desktop shortcut survives a shell when the program's path
// holds spaces, quotes or command substitutions. The test program copies itself into such a folder
// and runs the copy, which writes its command to a file. The parent then lets /bin/sh split that
// command and compares the words.
class TestDesktopShortcuts : public QObject {
    Q_OBJECT

  private slots:
    void full_path_stays_one_word_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("space") << "My Programs";
        QTest::newRow("quote and command") << "it's $(touch ran) `touch ran`";
    }

    // A copy of the program in a folder of such a name: a shell reads its command back as the
    // program's path and the arguments, and runs nothing of the name.
    void full_path_stays_one_word() {
        // This branch runs in the copy, started below with COMMAND_OUT set. Without the return the
        // copy would go on to copy and start itself again.
        if (const QByteArray out = qgetenv("COMMAND_OUT"); !out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(capture::command_for(QStringLiteral("capture region")).toUtf8());
            return;
        }
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString copy = dir.path() + '/' + folder + "/glimbrel-copy";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("COMMAND_OUT"), dir.filePath(QStringLiteral("command")));
        child.setProcessEnvironment(environment);
        // Function and data tag together make the copy run this one row.
        child.start(copy, {QStringLiteral("full_path_stays_one_word:") + QTest::currentDataTag()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QFile written(dir.filePath(QStringLiteral("command")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString command = QString::fromUtf8(written.readAll());

        QProcess shell;
        // An unquoted "touch ran" would leave its file here, where the last check looks.
        shell.setWorkingDirectory(dir.path());
        // "set --" turns the command's words into positional parameters, printed one per line.
        // Unquoted, "My Programs" would give four words instead of three.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), "set -- " + command + "; printf '%s\\n' \"$@\""});
        QVERIFY(shell.waitForFinished(10000));
        const QStringList words =
            QString::fromUtf8(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(words, QStringList({copy, QStringLiteral("capture"), QStringLiteral("region")}));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ran"))));
    }
};

QTEST_GUILESS_MAIN(TestDesktopShortcuts)
#include "test_desktop_shortcuts.moc"
