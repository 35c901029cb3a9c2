// The settings store when settings.json cannot be written: one install id for the whole run,
// one line in the log and one notice for the user. The folder is taken by a plain file, which
// stops even a root user (as the tests may run) from writing in it.
#include "core/logging.h"
#include "core/settings.h"
#include "core/settings_keys.h"
#include "test_profile.h"

#include <QFile>
#include <QTest>

#include <fstream>

namespace settings = glimbrel::settings;
namespace fs = std::filesystem;

class TestSettingsStoreUnsavable : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void one_id_one_log_line_one_notice() {
        const fs::path log = profile_.root() / "test.log";
        glimbrel::log::log_to_file(log);
        fs::create_directories(profile_.user_dir().parent_path());
        std::ofstream(profile_.user_dir()) << "not a folder";

        QStringList reasons;
        settings::on_save_failure(
            [&](const std::string& reason) { reasons << QString::fromStdString(reason); });
        const std::string id =
            settings::get_text(settings::load_settings(), settings::Key::install_id);
        QVERIFY(!id.empty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(settings::get_text(settings::load_settings(), settings::Key::install_id), id);
        QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                                 settings::save_settings(settings::load_settings()));

        QCOMPARE(reasons.size(), 1);
        QCOMPARE(reasons[0], "could not write settings.json: Not a directory");
        // A notifier set later still learns of the failure.
        QStringList late;
        settings::on_save_failure(
            [&](const std::string& reason) { late << QString::fromStdString(reason); });
        QCOMPARE(late, reasons);
        settings::on_save_failure({});

        QFile file(QString::fromStdString(log.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count("Could not save"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStoreUnsavable)
#include "test_settings_store_unsavable.moc"
