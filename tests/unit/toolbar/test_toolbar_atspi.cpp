// The toolbar as a screen reader meets it: over the desktop's accessibility bus, read by
// another process.
#include "editor/annotation_kinds.h"
#include "editor/toolbar.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Role, name and description of every node of this process on the bus.
QStringList listed(const QString& script) {
    QProcess reader;
    reader.start("/usr/bin/python3", {script, QCoreApplication::applicationName()});
    // The reader waits on this process's answers: keep the event loop running.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 20000))
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestToolbarAtSpi : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(LAUNCHER) &&
                     QProcess::execute("/usr/bin/python3", {"-c", "import pyatspi"}) == 0,
                 "at-spi2-core or python3-pyatspi missing: run scripts/install-deps.sh");
        _bus.start(LAUNCHER, {"--launch-immediately"});
        QVERIFY(_bus.waitForStarted(5000));
    }
    void cleanupTestCase() {
        _bus.terminate();
        _bus.waitForFinished(5000);
    }

    void tools_are_listed_by_name_and_description() {
        glimbrel::editor::AnnotationToolbar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QString script = QFINDTESTDATA("list_accessible.py");
        QVERIFY(!script.isEmpty());
        QStringList lines;
        // The tools may take a while to appear on the bus; the checks below say what is missing.
        (void)QTest::qWaitFor(
            [&] {
                lines = listed(script);
                return lines.join('\n').contains("Rectangle");
            },
            20000);
        for (const auto& tool : glimbrel::editor::TOOLS) {
            const QString line =
                QString("check box\t%1\t%2")
                    .arg(QString::fromUtf8(tool.label), QString::fromUtf8(tool.description));
            QVERIFY2(lines.contains(line), qPrintable(line + "\n--\n" + lines.join('\n')));
        }
        for (const char* name : {"Color", "Size", "Zoom"})
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& l) { return l.section('\t', 1, 1) == name; }),
                     qPrintable(name));
    }

  private:
    static constexpr const char* LAUNCHER = "/usr/libexec/at-spi-bus-launcher";
    QProcess _bus;
};

QTEST_MAIN(TestToolbarAtSpi)
#include "test_toolbar_atspi.moc"
