// Usage events as the service stand-in receives them: one per track(), with its metadata,
// the installation id and the screens at start; nothing at all while telemetry is off.
#include "support/telemetry.h"

#include "service_session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <ctime>

using namespace glimbrel;
using support::Telemetry;

class TestTelemetry : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

    nlohmann::json sent_events() const { return session->sent("/api/telemetry"); }

    // The event received with that name, waiting for it.
    nlohmann::ordered_json received(const std::string& event) const {
        nlohmann::ordered_json found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (const auto& request : sent_events())
                    if (body_of(request)["event"] == event)
                        found = body_of(request);
                return !found.is_null();
            },
            5000);
        return arrived ? found : nlohmann::ordered_json();
    }

  private slots:
    void initTestCase() {
        // Local time 5:30 hours off UTC, so that a local stamp cannot pass for a UTC one.
        qputenv("TZ", "IST-5:30");
        tzset();
        session = std::make_unique<ServiceSession>();
    }
    void init() { session->service.reset(); }

    void events_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("metadata"); // JSON; "{}" for none
        QTest::newRow("region capture") << "capture"
                                        << R"({"capture_type":"region"})";
        QTest::newRow("fullscreen capture") << "capture"
                                            << R"({"capture_type":"fullscreen"})";
        QTest::newRow("previous area") << "capture"
                                       << R"({"capture_type":"previous_area"})";
        QTest::newRow("opened file") << "open_image"
                                     << R"({"source":"file"})";
        QTest::newRow("opened clipboard") << "open_image"
                                          << R"({"source":"clipboard"})";
        QTest::newRow("opened latest") << "open_image"
                                       << R"({"source":"latest"})";
        QTest::newRow("upload")
            << "upload"
            << R"({"upload_backend":"sftp","upload_success":true,"upload_ms":1234})";
        QTest::newRow("failed upload")
            << "upload"
            << R"({"upload_backend":"http","upload_success":false,"upload_ms":87})";
    }
    void events() {
        QFETCH(QString, event);
        QFETCH(QString, metadata);
        settings::Record record = {{"install_id", "4b1d2f0e-9c3a-4e5b-8f6a-0123456789ab"}};
        Telemetry telemetry(record);
        telemetry.track(event.toStdString(), nlohmann::ordered_json::parse(metadata.toStdString()));
        QTRY_COMPARE(sent_events().size(), std::size_t(1));

        const nlohmann::json request = sent_events()[0];
        QCOMPARE(text(request["headers"]["Content-Type"]), QString("application/json"));
        QVERIFY(!request["headers"].contains("Authorization"));
        const nlohmann::ordered_json body = body_of(request);
        QStringList fields;
        for (const auto& [key, value] : body.items())
            fields << QString::fromStdString(key);
        QCOMPARE(fields, QStringList({"event", "app_version", "os", "install_id", "timestamp",
                                      "metadata"}));
        QCOMPARE(text(body["event"]), event);
        QCOMPARE(text(body["app_version"]), QString("2.1.5"));
        QVERIFY(text(body["os"]).startsWith("Linux "));
        QCOMPARE(text(body["install_id"]), QString("4b1d2f0e-9c3a-4e5b-8f6a-0123456789ab"));
        const QString stamp = text(body["timestamp"]);
        QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$)")
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
        const QDateTime sent = QDateTime::fromString(stamp.left(19) + "Z", Qt::ISODate);
        QVERIFY2(qAbs(sent.secsTo(QDateTime::currentDateTimeUtc())) < 60, qPrintable(stamp));
        QCOMPARE(QString::fromStdString(body["metadata"].dump()), metadata);
    }

    void app_start_carries_the_screens() {
        settings::Record record = settings::Record::object();
        Telemetry telemetry(record);
        telemetry.track("app_start");
        const nlohmann::ordered_json body = received("app_start");
        QVERIFY(!body.contains("metadata"));
        QCOMPARE(body["screen_count"].get<int>(), int(QGuiApplication::screens().size()));
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(text(body["screen_resolution"]),
                 QString("%1x%2").arg(size.width()).arg(size.height()));
    }

    void one_install_id_from_construction_on() {
        settings::Record record = {{"install_id", ""}};
        Telemetry telemetry(record);
        const QString id = QString::fromStdString(record["install_id"].get<std::string>());
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                   "[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
        telemetry.track("capture", {{"capture_type", "region"}});
        telemetry.track("open_image", {{"source", "file"}});
        QTRY_COMPARE(sent_events().size(), std::size_t(2));
        for (const auto& request : sent_events())
            QCOMPARE(text(body_of(request)["install_id"]), id);

        settings::Record kept = {{"install_id", "kept"}};
        Telemetry again(kept);
        QCOMPARE(text(kept["install_id"]), QString("kept"));
    }

    void nothing_while_switched_off() {
        settings::Record record = {{"install_id", "x"}, {"telemetry_enabled", false}};
        Telemetry telemetry(record);
        telemetry.track("capture", {{"capture_type", "region"}});
        telemetry.track("app_start");
        // Switched on again, a later event arrives; the earlier ones never do.
        record["telemetry_enabled"] = true;
        telemetry.track("open_image", {{"source", "latest"}});
        QVERIFY(!received("open_image").is_null());
        QTest::qWait(300);
        QCOMPARE(sent_events().size(), std::size_t(1));
    }

    void a_failed_event_is_dropped() {
        settings::Record record = {{"install_id", "x"}};
        Telemetry telemetry(record);
        session->service.script("/api/telemetry",
                                nlohmann::json::array({json_answer(500, {}), dropped_answer()}));
        telemetry.track("capture", {{"capture_type", "region"}});
        telemetry.track("capture", {{"capture_type", "fullscreen"}});
        QTRY_COMPARE(sent_events().size(), std::size_t(2));
        QTest::qWait(500);
        QCOMPARE(sent_events().size(), std::size_t(2));
    }

    void a_slow_or_absent_service_does_not_hold_the_caller() {
        settings::Record record = {{"install_id", "x"}};
        Telemetry telemetry(record);
        session->service.script("/api/telemetry",
                                nlohmann::json::array({{{"delay_ms", 3000}, {"status", 500}}}));
        QElapsedTimer clock;
        clock.start();
        telemetry.track("capture", {{"capture_type", "region"}});
        const qint64 returned_after = clock.elapsed();
        QVERIFY2(returned_after < 1500, qPrintable(QString::number(returned_after)));

        session->service.stop();
        telemetry.track("capture", {{"capture_type", "fullscreen"}});
        session->service.start();
        telemetry.track("capture", {{"capture_type", "previous_area"}});
        QVERIFY(!received("capture").is_null());
    }
};

QTEST_MAIN(TestTelemetry)
#include "test_telemetry.moc"
