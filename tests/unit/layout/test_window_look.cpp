// The settings pages, the self-host wizard's steps and the bug-report dialog as painted on
// the X server, against their reviewed reference images (kept with the onboarding ones).
#include "app/fonts.h"
#include "core/settings.h"
#include "settings_ui/self_host_steps.h"
#include "settings_ui/self_host_wizard.h"
#include "settings_ui/settings_dialog.h"
#include "support/bug_report_dialog.h"
#include "widgets/program_look.h"

#include "reference_image.h"
#include "self_host_stand_in.h"
#include "test_profile.h"
#include "window_steps.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace glimbrel;

// Each test brings a window to a fixed state and compares its picture with the reference image of
// the given name. Whatever could differ between runs, such as a blinking cursor, a folder or a
// port, is pinned or kept out of the picture first.
class TestWindowLook : public QObject {
    Q_OBJECT

    test::TestProfile profile;

    // Gives an empty string when the picture matches and otherwise a text about the difference.
    // Callers compare it with QString(), so that QCOMPARE prints this text on failure.
    static QString look(QWidget& window, const QString& name) {
        QCoreApplication::processEvents();
        return compare_with_reference(window.grab().toImage(), name);
    }

  private slots:
    void initTestCase() {
        // As the program dresses itself at start.
        app::install_font_substitutes();
        widgets::use_program_look(*qApp);
        // Zero stops the text cursor from blinking; otherwise a picture with a focused field would
        // depend on the moment it was taken.
        QApplication::setCursorFlashTime(0);
        // The same folder in every checkout.
        settings::Record record = settings::load_settings();
        // Changed in the loaded record and written back, so the other settings keep their values.
        // It has to be saved before the first settings dialog is built.
        record["save_dir"] = "/home/user/Desktop";
        settings::save_settings(record);
    }

    void settings_pages_data() {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 5; ++page)
            QTest::addRow("page %d", page) << page;
    }
    void settings_pages() {
        QFETCH(int, page);
        // The page is passed to the constructor, so each row starts from a fresh dialog and no
        // earlier page can affect the picture. The names run from settings-0 to settings-4.
        settings_ui::SettingsDialog dialog(nullptr, page);
        present(dialog);
        QCOMPARE(look(dialog, QString("settings-%1").arg(page)), QString());
    }

    void wizard_steps() {
        test::ServiceStandIn service;
        auto* wizard = new settings_ui::SelfHostWizard;
        present(*wizard);
        QCOMPARE(look(*wizard, "wizard-0"), QString());
        click(wizard, "Get started");
        QCOMPARE(look(*wizard, "wizard-1"), QString());
        click(wizard, "Next");
        QCOMPARE(look(*wizard, "wizard-2"), QString());
        click(wizard, "Next");
        QCOMPARE(look(*wizard, "wizard-3"), QString());
        // Filled in only after the picture of this step was taken, because the address contains a
        // port that changes from run to run.
        wizard->findChild<QLineEdit*>("dashboard_url")
            ->setText(QString::fromStdString(test::dashboard_url(service)));
        wizard->findChild<QLineEdit*>("dashboard_key")->setText(test::DASHBOARD_KEY);
        click(wizard, "Test Connection");
        // The wait ends only on a result that begins with the tick, so a refused connection fails
        // here and not later as a puzzling difference in the last picture.
        QTRY_VERIFY_WITH_TIMEOUT(wizard->findChild<QLabel*>("test_result")->text().startsWith("✓"),
                                 15000);
        click(wizard, "Next");
        // The stand-in's port changes from run to run.
        wizard->findChild<settings_ui::self_host::StepFinish*>()->set_summary(
            "https://example.com/dashboard", test::DASHBOARD_VERSION);
        QCOMPARE(look(*wizard, "wizard-4"), QString());
        wizard->close();
    }

    void bug_report() {
        support::BugReportDialog dialog;
        present(dialog);
        QCOMPARE(look(dialog, "bug-report"), QString());
    }
};

QTEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
