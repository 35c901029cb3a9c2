// Self-hosting end to end under the test session's X server: the setup wizard is driven
// with real key and mouse events against the stand-in's dashboard and saves; then the real
// glimbrel uploads a Ctrl+Alt+7 region to that dashboard with its key, which lives in the
// credential store and not in settings.json.
#include "settings_ui/self_host_wizard.h"

#include "core/credentials.h"
#include "core/settings.h"
#include "core/settings_secrets.h"

#include "e2e_process.h"
#include "file_bytes.h"
#include "self_host_stand_in.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using glimbrel::test::poll;
using glimbrel::test::run;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Splits on spaces, so no single argument may contain one; empty pieces are dropped.
void xdotool(const QString& arguments) {
    run("xdotool", arguments.split(' ', Qt::SkipEmptyParts));
}

// Matches the caption exactly as QPushButton::text() returns it. Hidden buttons are skipped, so a
// caption that recurs on a page not currently shown cannot be picked. Returns null when nothing
// matches, which click() turns into a failure.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* found : root->findChildren<QPushButton*>())
        if (found->text() == text && found->isVisible())
            return found;
    return nullptr;
}

} // namespace

// The program is a member, not a local, so cleanup() can still stop it after a failed check has
// returned early from the test.
class TestE2eSelfHost : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    std::unique_ptr<glimbrel::test::ServiceStandIn> service_;
    QProcess app_;

    void click(QWidget* root, const QString& text) {
        QPushButton* target = button(root, text);
        QVERIFY2(target, qPrintable("no button " + text));
        QTest::mouseClick(target, Qt::LeftButton);
    }

    void run_wizard(const QString& url) {
        // Nothing here deletes the wizard. It has to destroy itself after finishing, which the
        // QPointer reveals by turning null.
        auto* wizard = new glimbrel::settings_ui::SelfHostWizard;
        QPointer<glimbrel::settings_ui::SelfHostWizard> alive(wizard);
        QSignalSpy finished(wizard, &glimbrel::settings_ui::SelfHostWizard::wizard_finished);
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard));
        click(wizard, "Get started");
        click(wizard, "Next");
        click(wizard, "Next");
        auto* address = wizard->findChild<QLineEdit*>("dashboard_url");
        auto* key = wizard->findChild<QLineEdit*>("dashboard_key");
        QTest::mouseClick(address, Qt::LeftButton);
        // Typed with a trailing slash on purpose of the later checks: the upload path and the link
        // prefix both expect a single slash after the dashboard address.
        QTest::keyClicks(address, url + "/");
        QTest::mouseClick(key, Qt::LeftButton);
        QTest::keyClicks(key, glimbrel::test::DASHBOARD_KEY);
        click(wizard, "Test Connection");
        auto* result = wizard->findChild<QLabel*>("test_result");
        QVERIFY(poll(10000, [&] { return result->text().startsWith("✓"); }));
        click(wizard, "Next");
        // The doubled ampersand is Qt's escape for a literal one, and text() returns it unreduced.
        click(wizard, "Finish && Save");
        // Read without waiting, so the signal must be emitted while the click is being handled.
        // The spy keeps its own copy of the arguments.
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(poll(5000, [&] { return alive.isNull(); }));
    }

    // A started process may not have its hotkey registered yet, so the keys are pressed again
    // whenever 700 ms pass without an overlay, for up to 20 s.
    bool press_until_overlay(const QString& keys) {
        return poll(20000, [&] {
            xdotool("key " + keys);
            return poll(700, glimbrel::test::overlay_shown);
        });
    }

  private slots:
    void initTestCase() {
        service_ = std::make_unique<glimbrel::test::ServiceStandIn>();
        // Must be set before the program starts, because the test copies its own environment to
        // the child then.
        qputenv("GLIMBREL_API_BASE", QByteArray::fromStdString(service_->base_url()));
    }

    // QtTest runs this after a failed test too. The program is stopped first, then both entries
    // holding the key are removed from the credential store.
    void cleanup() {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished();
        }
        glimbrel::core::delete_credential("glimbrel", "self_host_dashboard:api_key");
        glimbrel::core::delete_credential(
            "glimbrel",
            glimbrel::settings::secrets::header_credential("self_host", "X-Dashboard-Key"));
    }

    void wizard_then_ctrl_alt_7_uploads_to_the_dashboard() {
        const std::string dashboard = glimbrel::test::dashboard_url(*service_);
        run_wizard(q(dashboard));

        const std::string file = glimbrel::test::read_file(glimbrel::settings::settings_path());
        QVERIFY(file.find("\"self_host\"") != std::string::npos);
        QVERIFY(file.find(glimbrel::test::DASHBOARD_KEY) == std::string::npos);
        // The key is expected under two names: this one, and the one header_credential() builds
        // for the X-Dashboard-Key header that the upload is checked for below.
        QCOMPARE(q(glimbrel::core::read_credential("glimbrel", "self_host_dashboard:api_key")
                       .value.value_or("")),
                 QString(glimbrel::test::DASHBOARD_KEY));
        QCOMPARE(q(glimbrel::core::read_credential("glimbrel",
                                                   glimbrel::settings::secrets::header_credential(
                                                       "self_host", "X-Dashboard-Key"))
                       .value.value_or("")),
                 QString(glimbrel::test::DASHBOARD_KEY));

        app_.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(GLIMBREL_BINARY, {});
        QVERIFY(app_.waitForStarted());
        QVERIFY2(press_until_overlay("ctrl+alt+7"), "Ctrl+Alt+7 never showed the overlay");
        // Alt held: the exact rectangle, not snapped to the edges of a window nearby.
        xdotool("keydown alt mousemove 300 200 mousedown 1 mousemove 450 300 mousemove 619 439");
        // The button goes up before Alt, so the selection ends with Alt still held; releasing Alt
        // keeps it from modifying later input.
        xdotool("mouseup 1 keyup alt");

        const std::string upload = "/dashboard/api/upload.php";
        QVERIFY2(poll(15000, [&] { return !service_->requests(upload).empty(); }),
                 "nothing reached the dashboard");
        const auto sent = service_->requests(upload);
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(q(sent[0]["headers"]["X-Dashboard-Key"].get<std::string>()),
                 QString(glimbrel::test::DASHBOARD_KEY));
        QCOMPARE(q(sent[0]["files"][0]["field"].get<std::string>()), QString("file"));
        QVERIFY(service_->requests("/files/upload").empty());

        // The link may arrive after the request is recorded, so other clipboard text counts as not
        // ready yet.
        const auto link = poll(10000, [&]() -> std::optional<QString> {
            const QString text = run("xclip", {"-o", "-selection", "clipboard"}).trimmed();
            if (!text.startsWith(q(dashboard) + "/files/"))
                return std::nullopt;
            return text;
        });
        QVERIFY2(link, "the dashboard's link never reached the clipboard");
        const QImage received(
            q((service_->files_dir() / link->section('/', -1).toStdString()).string()));
        // Both corners are included: 300 to 619 is 320 columns, 200 to 439 is 240 rows.
        QCOMPARE(received.size(), QSize(320, 240));
        // The program's own saves kept the key out of the file as well.
        QVERIFY(glimbrel::test::read_file(glimbrel::settings::settings_path())
                    .find(glimbrel::test::DASHBOARD_KEY) == std::string::npos);
    }
};

// The wizard's widgets live in this process, so a full QApplication is needed.
QTEST_MAIN(TestE2eSelfHost)
#include "test_e2e_self_host.moc"
