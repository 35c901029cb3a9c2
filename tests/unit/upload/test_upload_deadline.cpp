// A server that sends its headers and then 2 bytes a second: the upload still ends, by its
// overall deadline (30 s for a small image), saying so. Its own program so that its wait
// runs beside the other tests.
#include "upload/upload_backends.h"

#include "fault_server.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QTest>

using namespace glimbrel::upload;
using glimbrel::test::FaultServer;

class TestUploadDeadline : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    FaultServer server_;

  private slots:
    void a_dripping_answer_times_out() {
        server_.set(FaultServer::drip());
        const ServerEntry entry = {{"id", "h1"},
                                   {"type", "http"},
                                   {"upload_url", server_.base_url() + "/upload"},
                                   {"response_url_key", "url"}};
        QElapsedTimer timer;
        timer.start();
        const UploadResult result = upload(entry, std::string(1000, 'p'), "png");
        QVERIFY(!result.success);
        QVERIFY2(result.error.find("timed out") != std::string::npos, result.error.c_str());
        QVERIFY2(timer.elapsed() >= 29000 && timer.elapsed() < 40000,
                 std::to_string(timer.elapsed()).c_str());
    }
};

QTEST_GUILESS_MAIN(TestUploadDeadline)
#include "test_upload_deadline.moc"
