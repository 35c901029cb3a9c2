// A build with an upload key, signed out, against a stand-in that requires its own key: the
// right key uploads to the built-in cloud, a wrong one is refused with the service's error.
// The entry's own POST after a dropped answer carries the key as well.
#include "upload/upload_backends.h"

#include "core/settings.h"

#include "keyed_build.h"
#include "loopback_servers.h"
#include "service_stand_in.h"
#include "test_profile.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdlib>

using glimbrel::test::BUILD_UPLOAD_KEY;
using glimbrel::test::ServiceStandIn;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The service address is read once per process, so one port serves every case: the
// stand-in is started again with the key a case asks for.
int service_port = 0;

std::unique_ptr<ServiceStandIn> service_requiring(const std::string& key) {
    ServiceStandIn::Options options;
    options.upload_key = key;
    options.port = service_port;
    auto service = std::make_unique<ServiceStandIn>(options);
    if (!service_port) {
        service_port = service->port();
        qputenv("GLIMBREL_API_BASE", service->base_url().c_str());
    }
    return service;
}

} // namespace

class TestUploadKey : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;

  private slots:
    void builtin_entry_data() {
        QTest::addColumn<bool>("right_key");
        QTest::addColumn<bool>("dropped_first");
        QTest::addColumn<QString>("error");
        QTest::newRow("right key") << true << false << "";
        QTest::newRow("wrong key") << false << false << "Unauthorized";
        QTest::newRow("right key, the entry's own POST") << true << true << "";
        QTest::newRow("wrong key, the entry's own POST")
            << false << true << "HTTP 401 Unauthorized for url: BASE/files/upload";
    }
    void builtin_entry() {
        QFETCH(bool, right_key);
        QFETCH(bool, dropped_first);
        QFETCH(QString, error);
        const auto service = service_requiring(right_key ? BUILD_UPLOAD_KEY : "an-older-key");
        if (dropped_first)
            service->script("/files/upload", nlohmann::json::array({{{"drop", true}}}));

        const auto result =
            glimbrel::upload::upload(glimbrel::settings::builtin_server_entry(),
                                     glimbrel::test::sample_image(), "png", std::nullopt);
        const auto sent = service->requests("/files/upload");
        QCOMPARE(sent.size(), std::size_t(dropped_first ? 2 : 1));
        for (const auto& request : sent)
            QCOMPARE(q(request["headers"].value("X-Upload-Key", "")), q(BUILD_UPLOAD_KEY));
        QCOMPARE(result.success, error.isEmpty());
        QCOMPARE(q(result.error), error.replace("BASE", q(service->base_url())));
        if (result.success)
            QVERIFY2(QRegularExpression("/files/f[0-9]+\\.png$").match(q(result.url)).hasMatch(),
                     result.url.c_str());
    }
};

QTEST_GUILESS_MAIN(TestUploadKey)
#include "test_upload_key.moc"
