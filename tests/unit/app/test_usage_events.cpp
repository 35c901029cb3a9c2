// The controller and the editor send their usage events, and bump the session counters,
// as the service stand-in sees them.
#include "app/glimbrel.h"
#include "editor/editor_window.h"
#include "onboarding/welcome_splash.h"
#include "support/diagnostics.h"
#include "widgets/running_controller.h"

#include "service_session.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace glimbrel;

// Opens images, uploads one and works the splash's statistics link, then compares the requests
// recorded by the service session with what should have been sent. Requests arrive asynchronously,
// so expected events are polled for, while silence is checked by waiting a fixed 500 ms. The slots
// share one session and controller and must run in order: the second counts on the editor the
// first leaves open.
class TestUsageEvents : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;
    // Declared after the session, so it is destroyed first and the service outlives it.
    std::unique_ptr<app::Glimbrel> controller;

    // The metadata of the events named `event` that arrived, oldest first.
    QStringList received(const std::string& event) const {
        QStringList found;
        for (const auto& request : session->sent("/api/telemetry"))
            if (body_of(request)["event"] == event)
                found << QString::fromStdString(
                    body_of(request).value("metadata", nlohmann::ordered_json()).dump());
        return found;
    }

  private slots:
    void initTestCase() {
        session = std::make_unique<ServiceSession>();
        controller = std::make_unique<app::Glimbrel>(qApp);
        qApp->setProperty(widgets::CONTROLLER_PROPERTY,
                          QVariant::fromValue<QObject*>(controller.get()));
    }

    // Nothing leaves before the first window is shown; then the start comes first.
    void start_open_and_upload() {
        QTest::qWait(500);
        QCOMPARE(session->sent("/api/telemetry").size(), std::size_t(0));
        const std::filesystem::path png = test::scratch_dir("images") / "a.png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QString::fromStdString(png.string())));
        controller->open_image_path(QString::fromStdString(png.string()));
        // Comparing the full list also proves that the event was sent only once.
        QTRY_COMPARE(received("open_image"), QStringList({"{\"source\":\"file\"}"}));
        QTRY_COMPARE(received("app_start"), QStringList({"null"}));
        QCOMPARE(controller->editors.size(), 1);
        auto* editor = qobject_cast<editor::EditorWindow*>(controller->editors.first().data());
        editor->_upload();
        // An upload is given 10 seconds, twice the default wait of the QTRY macros.
        QTRY_COMPARE_WITH_TIMEOUT(received("upload").size(), 1, 10000);
        const auto upload = nlohmann::json::parse(received("upload").first().toStdString());
        QCOMPARE(QString::fromStdString(upload["upload_backend"]), QString("http"));
        QCOMPARE(upload["upload_success"].get<bool>(), true);
        // The duration differs from run to run, so only its type is checked.
        QVERIFY(upload["upload_ms"].is_number_integer());
        const auto counters = support::collect_all()["session"];
        QCOMPARE(counters["editor_opens"].get<int>(), 1);
        QCOMPARE(counters["uploads_success"].get<int>(), 1);
    }

    // Turned off on the splash, nothing more leaves in this session.
    void turned_off_on_the_splash() {
        QPointer<onboarding::WelcomeSplash> splash = onboarding::show_splash();
        // Emits the label's signal directly, as a click on its "off" link would.
        emit splash->findChild<QLabel*>("statistics")->linkActivated("off");
        splash->close();
        QTRY_VERIFY(!splash);
        // The baseline is taken once the splash is gone, so requests already received do not count
        // against the silence checked below.
        const std::size_t sent = session->sent("/api/telemetry").size();
        const std::filesystem::path png = test::scratch_dir("more") / "b.png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(QString::fromStdString(png.string())));
        controller->open_image_path(QString::fromStdString(png.string()));
        QCOMPARE(controller->editors.size(), 2);
        QTest::qWait(500);
        // The total is compared, not just open_image, so a late event of another kind would fail
        // too.
        QCOMPARE(session->sent("/api/telemetry").size(), sent);
    }
};

QTEST_MAIN(TestUsageEvents)
#include "test_usage_events.moc"
