/*
 * Checks which TLS certificates net::perform accepts, against a local HTTPS service whose
 * certificate comes from a test authority made for the run. Each row chooses whether
 * GLIMBREL_CA_BUNDLE names that authority and under which host name the service is called. An
 * accepted connection shows itself by an HTTP answer, a refused one by a failure of kind tls.
 */
#include "net/transfer.h"

#include "service_stand_in.h"
#include "test_certificates.h"
#include "test_profile.h"

#include <curl/curl.h>

#include <QTest>

#include <cstdlib>

using namespace glimbrel;
using glimbrel::test::ServiceStandIn;

class TestTransferTls : public QObject {
    Q_OBJECT

    test::TestCertificates certificates;
    std::unique_ptr<ServiceStandIn> service;

  private slots:
    void initTestCase() {
        certificates = test::make_test_certificates(test::scratch_dir("ca"));
        service = std::make_unique<ServiceStandIn>(ServiceStandIn::Options{
            certificates.cert, certificates.key, certificates.ca, {}, {}, {}});
    }

    void certificate_checks_data() {
        QTest::addColumn<bool>("extra_ca");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("test CA added") << true << "127.0.0.1" << true;
        QTest::newRow("by name in the certificate") << true << "localhost" << true;
        QTest::newRow("system store alone") << false << "127.0.0.1" << false;
        QTest::newRow("another host name") << true << "wrong.test" << false;
    }
    void certificate_checks() {
        QFETCH(bool, extra_ca);
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        // The variable belongs to the whole process and outlives a row, so it is removed
        // explicitly where the system's store has to decide alone.
        if (extra_ca)
            qputenv("GLIMBREL_CA_BUNDLE", certificates.ca.c_str());
        else
            qunsetenv("GLIMBREL_CA_BUNDLE");
        const std::string port = std::to_string(service->port());
        const std::string name = host.toStdString();
        net::Request request("GET", "https://" + name + ":" + port + "/api/auth/me");
        // Every name reaches the loopback stand-in.
        curl_slist* resolve =
            curl_slist_append(nullptr, (name + ":" + port + ":127.0.0.1").c_str());
        request.raw_options = [resolve](void* handle) {
            curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_RESOLVE, resolve);
        };
        const auto result = net::perform(request);
        curl_slist_free_all(resolve);
        if (accepted) {
            QVERIFY2(result.ok(), result.failure ? result.failure->message.c_str() : "");
            // The 401 comes from the service itself, so the handshake was completed and the
            // request got through.
            QCOMPARE(result.status, 401L);
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.failure->kind, net::FailureKind::tls);
        }
    }

    // A bundle that cannot be read must not turn checking off: the service's certificate is still
    // unknown and has to be refused.
    void unreadable_extra_ca_keeps_checking() {
        qputenv("GLIMBREL_CA_BUNDLE", "/nonexistent/ca.pem");
        const auto result = net::perform(
            net::Request("GET", "https://127.0.0.1:" + std::to_string(service->port()) + "/"));
        QVERIFY(!result.ok());
        QCOMPARE(result.failure->kind, net::FailureKind::tls);
    }
};

QTEST_GUILESS_MAIN(TestTransferTls)
#include "test_transfer_tls.moc"
