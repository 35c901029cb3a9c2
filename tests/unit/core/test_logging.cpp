// The log file stays bounded: past its size it is set aside once and begun anew.
#include "core/logging.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace glimbrel;

namespace {

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT

  private slots:
    void log_is_set_aside_at_its_bound() {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath("glimbrel.log").toStdString();
        const std::filesystem::path aside = dir.filePath("glimbrel.1.log").toStdString();
        // What an earlier run (or the process's own streams) left: past the bound already.
        std::ofstream(path) << "old run\n" << std::string(log::MAX_LOG_BYTES, 'o') << "\n";
        log::log_to_file(path);
        log::get("glimbrel")->warn("first line of this run");
        QVERIFY(read(aside).rfind("old run\n", 0) == 0);
        QVERIFY(read(path).find("WARNING glimbrel: first line of this run") != std::string::npos);
        QVERIFY(std::filesystem::file_size(path) < 200);

        // A flood keeps both files within the bound.
        const std::string line(1000, 'x');
        for (std::size_t written = 0; written < 3 * log::MAX_LOG_BYTES; written += line.size())
            log::get("glimbrel.flood")->warn(line);
        QVERIFY(std::filesystem::file_size(path) <= log::MAX_LOG_BYTES);
        QVERIFY(std::filesystem::file_size(aside) <= log::MAX_LOG_BYTES);
        QVERIFY(read(aside).find("old run") == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
