// The network client against a server that misbehaves: every call ends, in bounded time
// and memory, with a failure that says what happened.
#include "net/transfer.h"

#include "fault_server.h"
#include "test_profile.h"

#include <QElapsedTimer>
#include <QTest>

#include <filesystem>

using namespace glimbrel;
using glimbrel::test::FaultServer;

// Qt Test stores column values in a QVariant, which needs the type declared to it. The macro has
// to stand outside any namespace and before the type is first used as a column.
Q_DECLARE_METATYPE(FaultServer::Behaviour)

class TestTransferFaults : public QObject {
    Q_OBJECT

    FaultServer server;

  private slots:
    // The overall deadline holds whatever the server does; nothing else may end these calls
    // first (data time-out far above it).
    void every_fault_ends_in_time_data() {
        QTest::addColumn<FaultServer::Behaviour>("behaviour");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Bytes keep trickling in, so a limit on silence would not end this call; the overall
        // deadline has to.
        QTest::newRow("headers, then 2 bytes a second")
            << FaultServer::drip() << int(net::FailureKind::timeout) << "timed out";
        QTest::newRow("silent after accept")
            << FaultServer::stall() << int(net::FailureKind::timeout) << "timed out";
        // The empty text is contained in any message, so this row checks the kind alone.
        QTest::newRow("reset mid-body")
            << FaultServer::reset() << int(net::FailureKind::connection) << "";
        // 64 << 20 is 67108864 bytes, far above the cap of 4096 KiB. Going over it is a failure of
        // its own and not an answer cut short.
        QTest::newRow("64 MiB error page")
            << FaultServer::huge(64 << 20) << int(net::FailureKind::protocol)
            << "larger than 4096 KiB";
    }
    void every_fault_ends_in_time() {
        QFETCH(FaultServer::Behaviour, behaviour);
        QFETCH(int, kind);
        QFETCH(QString, message);
        server.set(behaviour);
        net::Request request("POST", server.base_url() + "/upload");
        request.form.push_back({"file", std::string(5000, 'x'), "a.png", "image/png"});
        request.data_timeout = std::chrono::seconds(60);
        // 1.5 seconds is far below the 60 allowed for silence, so a stalled server is caught by
        // this limit and not the other.
        request.total_timeout = std::chrono::milliseconds(1500);
        QElapsedTimer timer;
        timer.start();
        const net::Result result = net::perform(request);
        QVERIFY(!result.ok());
        QCOMPARE(int(result.failure->kind), kind);
        QVERIFY2(QString::fromStdString(result.failure->message).contains(message),
                 result.failure->message.c_str());
        // This holds for failed calls too: whatever was collected before the end stays within the
        // cap.
        QVERIFY(result.body.size() <= net::MAX_REPLY_BODY);
        // The margin over 1500 ms leaves room for a slow machine and still lies far below the data
        // time-out.
        QVERIFY2(timer.elapsed() < 5000, "ended by the overall deadline at the latest");
    }

    // The cap is for bodies kept in memory; a download streams to its file whatever its size.
    void download_is_not_capped() {
        FaultServer::Behaviour big = FaultServer::huge(net::MAX_REPLY_BODY * 2, "image/png");
        // The answer has to be a success for its body to go to the file; an error body is kept in
        // memory, where the cap applies.
        big.status = 200;
        server.set(big);
        const auto target = test::scratch_dir("download") / "big.bin";
        net::Request request("GET", server.base_url() + "/big");
        request.download_to = target;
        const auto result = net::perform(request);
        QVERIFY2(result.ok(), result.failure ? result.failure->message.c_str() : "");
        // The full size shows that the file was not cut off at the cap, which is half of it.
        QCOMPARE(std::filesystem::file_size(target), std::uintmax_t(net::MAX_REPLY_BODY * 2));
    }

    void set_timeout_bounds_the_whole_call() {
        server.set(FaultServer::drip());
        net::Request request("GET", server.base_url() + "/api/auth/me");
        // The dripping server does not fall silent for long, so this single setting has to limit
        // the total time as well as the wait for data.
        request.set_timeout(std::chrono::seconds(2));
        QElapsedTimer timer;
        timer.start();
        const auto result = net::perform(request);
        QVERIFY(!result.ok());
        QCOMPARE(result.failure->kind, net::FailureKind::timeout);
        QVERIFY(timer.elapsed() < 4000);
    }
};

QTEST_GUILESS_MAIN(TestTransferFaults)
#include "test_transfer_faults.moc"
