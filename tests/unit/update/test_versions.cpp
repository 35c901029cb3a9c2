// Version comparison and what a build reads from the release manifest.
#include "core/build_info.h"
#include "update/release.h"
#include "update/version.h"

#include <QTest>

#include <cstdlib>

using namespace glimbrel;
using update::LINUX_RELEASE;
using update::WINDOWS_RELEASE;

// Checks how version texts are compared, how a release record is read from a parsed manifest, and
// how an installer file is named. Qt Test runs a slot once for each row that its _data partner
// adds, and the slot fetches its columns by name, so names and types must agree in both. The
// manifests are written in the rows themselves. What the tests share is the service address, set
// in the environment before the first of them runs.
class TestVersions : public QObject {
    Q_OBJECT

    static QString q(const std::string& text) { return QString::fromStdString(text); }

  private slots:
    // Qt Test calls this once before the test functions. The default download addresses expected
    // further down begin with this value, so the two must change together.
    void initTestCase() { qputenv("GLIMBREL_API_BASE", "https://service.test"); }

    void newer_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("pieces are numbers, not text") << "2.1.10"
                                                      << "2.1.9" << true;
        QTest::newRow("the same version") << "2.1.5"
                                          << "2.1.5" << false;
        QTest::newRow("one piece more") << "2.1.5.1"
                                        << "2.1.5" << true;
        // The lists {2, 1, 0} and {2, 1} agree for two pieces, and then the longer one wins. A
        // missing piece is therefore not the same as a zero.
        QTest::newRow("a trailing zero is more") << "2.1.0"
                                                 << "2.1" << true;
        QTest::newRow("older") << "2.0.9"
                               << "2.1.5" << false;
        QTest::newRow("major decides first") << "3.0"
                                             << "2.99.99" << true;
        // Without trimming, the text would not parse, would count as 0 and would lose to 2.1.5.
        QTest::newRow("white space around") << " 2.2.0\n"
                                            << "2.1.5" << true;
        QTest::newRow("leading zeros") << "2.1.05"
                                       << "2.1.4" << true;
        // One unreadable piece voids the whole text: "v9.0.0" does not become {0, 0, 0} or {9, 0,
        // 0} but the single piece {0}, which is below 2.1.5.
        QTest::newRow("prefix letter is 0") << "v9.0.0"
                                            << "2.1.5" << false;
        QTest::newRow("suffix is 0") << "9.0.0-beta"
                                     << "2.1.5" << false;
        QTest::newRow("empty piece is 0") << "9..0"
                                          << "2.1.5" << false;
        // Number parsers of the C library accept a leading sign. Read that way, this would be 9
        // and newer, so the row holds the parser to digits.
        QTest::newRow("sign is 0") << "+9"
                                   << "2.1.5" << false;
        QTest::newRow("empty") << ""
                               << "0.0.1" << false;
        QTest::newRow("unparsable current: any version is newer") << "0.0.1"
                                                                  << "dev" << true;
        // The unparsable "dev" counts as {0}, equal to the candidate, and equal is not newer. In
        // the row before, {0, 0, 1} wins over the same {0} by its length.
        QTest::newRow("unparsable against 0") << "0"
                                              << "dev" << false;
    }
    void newer() {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(update::is_newer(candidate.toStdString(), current.toStdString()), newer);
    }

    void parsed_pieces() {
        using Pieces = std::vector<unsigned long long>;
        QCOMPARE(update::parse_version("2.1.10"), Pieces({2, 1, 10}));
        QCOMPARE(update::parse_version("v2.1"), Pieces({0}));
        // The number is too large for unsigned long long. It must neither wrap round nor stop at
        // the largest value, since either could pass for a very new version.
        QCOMPARE(update::parse_version("99999999999999999999999"), Pieces({0}));
    }

    void release_of_a_manifest_data() {
        QTest::addColumn<QString>("manifest"); // JSON with ' for "
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QStringList>("release"); // version, download URL, changelog, digest
        // The Windows record holds two different digests, so its row shows that sha256 is
        // preferred to checksum and keeps its upper case. The two records differ in every value,
        // so reading the wrong one fails.
        const QString full = "{'windows': {'version': '3.0.0', 'release': {"
                             "'downloadUrl': 'https://cdn.test/w.exe', 'changelog': 'New',"
                             "'sha256': 'AB', 'checksum': 'cd'}}, 'linux': {'version': '3.0.1',"
                             "'release': {'downloadUrl': 'https://cdn.test/l', 'changelog': "
                             "'Neu', 'sha256': 'ef'}}}";
        QTest::newRow("windows record")
            << full << true << QStringList{"3.0.0", "https://cdn.test/w.exe", "New", "AB"};
        QTest::newRow("linux record")
            << full << false << QStringList{"3.0.1", "https://cdn.test/l", "Neu", "ef"};
        // The manifest has only a Windows record and the Linux one is asked for. The version stays
        // empty, yet the download address still gets the platform's default.
        QTest::newRow("missing record")
            << "{'windows': {'version': '3.0.0'}}" << false
            << QStringList{"", "https://service.test/download/glimbrel-linux", "", ""};
        QTest::newRow("missing release: defaults")
            << "{'windows': {'version': '3.0.0'}}" << true
            << QStringList{"3.0.0", "https://service.test/download/glimbrel-setup.exe", "", ""};
        QTest::newRow("checksum when sha256 is missing")
            << "{'linux': {'version': '3', 'release': {'checksum': 'c0ffee'}}}" << false
            << QStringList{"3", "https://service.test/download/glimbrel-linux", "", "c0ffee"};
        QTest::newRow("checksum when sha256 is empty")
            << "{'linux': {'version': '3', 'release': {'sha256': '', 'checksum': 'c1'}}}" << false
            << QStringList{"3", "https://service.test/download/glimbrel-linux", "", "c1"};
        // The number 3 is not turned into the text "3", and a wrong type does not throw. The
        // address is simply absent here, so the default stands in.
        QTest::newRow("values that are not text are empty")
            << "{'linux': {'version': 3, 'release': {'sha256': 12, 'changelog': []}}}" << false
            << QStringList{"", "https://service.test/download/glimbrel-linux", "", ""};
        QTest::newRow("record that is not an object")
            << "{'linux': '3.0'}" << false
            << QStringList{"", "https://service.test/download/glimbrel-linux", "", ""};
    }
    void release_of_a_manifest() {
        QFETCH(QString, manifest);
        QFETCH(bool, windows);
        QFETCH(QStringList, release);
        // Every single quote becomes a double quote before parsing, so no value in the rows may
        // contain an apostrophe.
        const auto read = update::read_release(
            nlohmann::ordered_json::parse(manifest.replace('\'', '"').toStdString()),
            windows ? WINDOWS_RELEASE : LINUX_RELEASE);
        // The order here must match the lists in the rows: version, address, changelog, digest.
        QCOMPARE(
            QStringList({q(read.version), q(read.download_url), q(read.changelog), q(read.sha256)}),
            release);
    }

    // Expects Linux without any condition, so this test suits only a Linux build.
    void this_build_reads_the_linux_record() {
        QCOMPARE(q(update::this_platform().manifest_key), QString("linux"));
    }

    // The version stands between a fixed start and an ending chosen by the platform record. An
    // empty version becomes the word "latest" after the "v". In the last case slashes and the line
    // break turn into underscores while the dots stay.
    void file_names() {
        QCOMPARE(q(update::installer_file_name("2.2.0", WINDOWS_RELEASE)),
                 QString("Glimbrel-v2.2.0-Setup.exe"));
        QCOMPARE(q(update::installer_file_name("", WINDOWS_RELEASE)),
                 QString("Glimbrel-vlatest-Setup.exe"));
        QCOMPARE(q(update::installer_file_name("2.2.0", LINUX_RELEASE)),
                 QString("Glimbrel-v2.2.0-linux"));
        // A version from the network cannot lead the file out of its folder.
        QCOMPARE(q(update::installer_file_name("../../bin/x\n", LINUX_RELEASE)),
                 QString("Glimbrel-v.._.._bin_x_-linux"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVersions)
#include "test_versions.moc"
