// The capture session on the offscreen platform (one 800 x 600 screen): each request comes
// back with its picture, a request that ends without one takes its automatic upload with it,
// and the previous area repeats the last region selection.
#include "capture/capture_session.h"
#include "selector_support.h"
#include "test_profile.h"

#include <QApplication>
#include <QSignalSpy>

using glimbrel::capture::CaptureMode;
using glimbrel::capture::CaptureRequest;
using glimbrel::capture::CaptureSession;
using glimbrel::capture::Outcome;
using glimbrel::capture::RegionSelector;
using namespace glimbrel::test;

// Drives a capture session through its signals: start() takes a request, the helpers from
// selector_support.h play the user on the overlay, and the captured signal is read back through a
// QSignalSpy. The overlay's window reaches one pixel beyond the screen, so a pointer position is
// one more than the desktop pixel it means. Captures finish in the event loop, so a test waits for
// one to arrive before it starts the next. The two enums are registered as metatypes so that they
// can be test data columns.
Q_DECLARE_METATYPE(CaptureMode)
Q_DECLARE_METATYPE(Outcome)

namespace {

// The default outcome matters: a request made without one must come back as editor even when the
// request before it asked for an upload.
CaptureRequest request(CaptureMode mode, Outcome outcome = Outcome::editor) {
    CaptureRequest made;
    made.mode = mode;
    made.outcome = outcome;
    return made;
}

// The signal carries the picture as argument 0 and the request as argument 1. The index must
// exist, so callers wait for the signal count first.
CaptureRequest request_of(const QSignalSpy& captured, int index) {
    return captured.at(index).at(1).value<CaptureRequest>();
}

} // namespace

class TestCaptureSession : public QObject {
    Q_OBJECT

    TestProfile profile_;

  private slots:
    void the_request_comes_back_with_its_picture_data() {
        QTest::addColumn<CaptureMode>("mode");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("region to upload") << CaptureMode::region << Outcome::editor_upload;
        QTest::newRow("region") << CaptureMode::region << Outcome::editor;
        QTest::newRow("fullscreen") << CaptureMode::fullscreen << Outcome::editor;
    }
    void the_request_comes_back_with_its_picture() {
        QFETCH(CaptureMode, mode);
        QFETCH(Outcome, outcome);
        // Saved before the session starts the request. The request itself never sets the quality,
        // so a 77 in the result can have come only from the session.
        auto record = glimbrel::settings::load_settings();
        record["jpeg_quality"] = 77;
        glimbrel::settings::save_settings(record);
        CaptureSession session;
        QSignalSpy captured(&session, &CaptureSession::captured);
        QSignalSpy shown(&session, &CaptureSession::selector_shown);
        session.start(request(mode, outcome));
        // Holds for fullscreen too: start() returns before the picture is delivered, and captured
        // arrives later.
        QVERIFY(session.in_progress());
        if (mode == CaptureMode::region) {
            RegionSelector* selector = ready_selector();
            QVERIFY(selector);
            QCOMPARE(shown.count(), 1);
            // Both ends count: 101 to 200 and 101 to 150 in the window are desktop pixels 100 to
            // 199 and 100 to 149, a picture of 100 x 50.
            drag(selector, QPoint(101, 101), QPoint(200, 150));
        }
        QTRY_COMPARE(captured.count(), 1);
        QVERIFY(!session.in_progress());
        const QImage picture = captured.at(0).at(0).value<QImage>();
        QCOMPARE(picture.size(), mode == CaptureMode::region ? QSize(100, 50) : QSize(800, 600));
        const CaptureRequest got = request_of(captured, 0);
        QCOMPARE(got.mode, mode);
        QCOMPARE(got.outcome, outcome);
        // The settings of the moment travel with it.
        QCOMPARE(got.settings.value("jpeg_quality", 0), 77);
    }

    // Escape ends the request: the next one starts clean, and a request refused while a
    // capture runs leaves the running one as it was.
    void an_upload_request_ends_with_its_capture() {
        CaptureSession session;
        QSignalSpy captured(&session, &CaptureSession::captured);
        session.start(request(CaptureMode::region, Outcome::editor_upload));
        QTest::keyClick(ready_selector(), Qt::Key_Escape);
        QTRY_VERIFY(!visible_selector());
        // Gives a captured signal that comes late the time to show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(captured.count(), 0);

        session.start(request(CaptureMode::region, Outcome::editor_upload));
        session.start(request(CaptureMode::fullscreen)); // refused: one in progress
        RegionSelector* selector = ready_selector();
        QVERIFY(selector);
        drag(selector, QPoint(11, 11), QPoint(60, 60));
        QTRY_COMPARE(captured.count(), 1);
        // The region mode shows that the refused fullscreen request did not replace the running
        // one, and the outcome that its upload survived the refusal.
        QCOMPARE(request_of(captured, 0).mode, CaptureMode::region);
        QCOMPARE(request_of(captured, 0).outcome, Outcome::editor_upload);

        session.start(request(CaptureMode::region));
        drag(ready_selector(), QPoint(11, 11), QPoint(60, 60));
        QTRY_COMPARE(captured.count(), 2);
        QCOMPARE(request_of(captured, 1).outcome, Outcome::editor);
        // A refused request that had merely been queued would deliver its picture during this wait
        // and raise the count to 3.
        QTest::qWait(100);
        QCOMPARE(captured.count(), 2);
    }

    // Only a dragged region becomes the previous area; a click leaves it as it was.
    void previous_area_repeats_the_last_region() {
        CaptureSession session;
        QSignalSpy captured(&session, &CaptureSession::captured);
        QSignalSpy none(&session, &CaptureSession::no_previous_area);
        session.start(request(CaptureMode::previous_area));
        // No waiting here: the signal is sent from within start(), and the session is free again
        // at once.
        QCOMPARE(none.count(), 1);
        QVERIFY(!session.in_progress());

        session.start(request(CaptureMode::region));
        drag(ready_selector(), QPoint(301, 201), QPoint(340, 230));
        QTRY_COMPARE(captured.count(), 1);
        QCOMPARE(session.last_region(), std::optional<QRect>(QRect(300, 200, 40, 30)));
        session.start(request(CaptureMode::region));
        // Press and release on one pixel count as a click, which takes the whole 800 x 600 screen.
        // The 40 x 30 area above must outlive it.
        drag(ready_selector(), QPoint(50, 50), QPoint(50, 50));
        QTRY_COMPARE(captured.count(), 2);
        QCOMPARE(captured.at(1).at(0).value<QImage>().size(), QSize(800, 600));

        session.start(request(CaptureMode::previous_area));
        QTRY_COMPARE(captured.count(), 3);
        QCOMPARE(captured.at(2).at(0).value<QImage>().size(), QSize(40, 30));
        QCOMPARE(request_of(captured, 2).mode, CaptureMode::previous_area);
        // Still the one signal from the first attempt, since the repeat found an area.
        QCOMPARE(none.count(), 1);
    }
};

QTEST_MAIN(TestCaptureSession)
#include "test_capture_session.moc"
