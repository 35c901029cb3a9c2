// The editor's upload against the service stand-in: the PNG is made and sent off the GUI
// thread, the result comes back to the window, and a window closed meanwhile drops it.
#include "canvas_test_bed.h"
#include "core/settings.h"
#include "editor/editor_window.h"
#include "service_stand_in.h"
#include "test_profile.h"
#include "upload/notification.h"
#include "upload/upload_history.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

using glimbrel::editor::EditorWindow;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Toasts on screen that show `title`.
int toasts_titled(const QString& title) {
    // Counts matching labels over all active toasts, by exact text. Zero therefore means that no
    // toast with this title is up.
    int count = 0;
    for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
        for (const QLabel* label : toast->findChildren<QLabel*>())
            count += label->text() == title;
    return count;
}

} // namespace

class TestEditorUpload : public QObject {
    Q_OBJECT

    glimbrel::test::TestProfile profile_;
    // Created in initTestCase and kept for the whole run, because the address handed to the
    // process has to stay valid for all tests.
    std::unique_ptr<glimbrel::test::ServiceStandIn> service_;

  private slots:
    void initTestCase() {
        service_ = std::make_unique<glimbrel::test::ServiceStandIn>();
        // The service address is read once per process, so it is set before any call.
        qputenv("GLIMBREL_API_BASE", service_->base_url().c_str());
    }

    // Qt Test calls this before each test slot, so request counts and scripted answers start
    // afresh.
    void init() { service_->reset(); }

    void upload_sends_the_png_and_reports_the_link() {
        // The window is not deleted here: closing it makes it delete itself, so the pointer must
        // not be used after close().
        auto* editor = new EditorWindow(glimbrel::test::solid_pixmap(640, 360, Qt::darkCyan));
        editor->show();
        editor->_upload();
        // Checked without waiting, so the first toast has to appear within the call itself.
        QVERIFY(!glimbrel::upload::ToastNotification::active_toasts().isEmpty());
        // The link on the clipboard marks the end of the upload. The prefix check keeps older
        // clipboard text from ending the wait too soon.
        QTRY_VERIFY_WITH_TIMEOUT(
            QGuiApplication::clipboard()->text().startsWith(q(service_->base_url())), 10000);
        const QString link = QGuiApplication::clipboard()->text();

        const auto sent = service_->requests("/files/upload");
        QCOMPARE(sent.size(), std::size_t(1));
        const std::string name = link.section('/', -1).toStdString();
        const QImage received(q((service_->files_dir() / name).string()));
        QCOMPARE(received.size(), QSize(640, 360));
        // PNG is lossless, so the colour can be compared exactly.
        QCOMPARE(received.pixelColor(10, 10), QColor(Qt::darkCyan));

        const auto history = glimbrel::upload::load_upload_history();
        QVERIFY(!history.empty());
        // The newest upload stands first in the history.
        QCOMPARE(q(history.front().url), link);
        QCOMPARE(editor->windowTitle(), QString::fromUtf8("↑ Uploaded! — ") + editor->_ts);
        editor->close();
    }

    // The service's refusal with its allowance and suggested step reaches the window in one
    // result: the limit nudge shows, and the four-field signal agrees with it.
    void the_whole_result_reaches_the_window() {
        // The script is an array with one answer. The raw string pieces join into a single JSON
        // text for the body of the 429 reply.
        service_->script("/files/upload",
                         nlohmann::json::array({{{"status", 429},
                                                 {"body", R"({"error": "Monthly upload limit )"
                                                          R"(reached", "quota": {"limit": 10, )"
                                                          R"("remaining": 0}, "cta": )"
                                                          R"("signup_required"})"}}}));
        auto* editor = new EditorWindow(glimbrel::test::solid_pixmap(320, 200, Qt::blue));
        editor->show();
        QSignalSpy finished(editor, &EditorWindow::upload_finished);
        QSignalSpy done(editor, &EditorWindow::_upload_done);
        editor->_upload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const auto result = finished.at(0).at(0).value<glimbrel::upload::UploadResult>();
        QVERIFY(!result.success);
        // An absent suggestion becomes an empty string, so the comparison fails cleanly instead of
        // reading an empty optional.
        QCOMPARE(q(result.cta.value_or("")), QString("signup_required"));
        // The default of -1 keeps an absent "remaining" apart from a real 0.
        QCOMPARE(result.quota.value("remaining", -1), 0);
        // No further wait is made for the second signal: it has to have been emitted by the time
        // the first is seen.
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(done.at(0).at(2).toString(), QString("Monthly upload limit reached"));
        int nudges = 0;
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            for (const QLabel* label : toast->findChildren<QLabel*>())
                nudges += label->text() == "Free upload limit reached";
        // Exactly one, so the nudge is neither lost nor shown twice.
        QCOMPARE(nudges, 1);
        // Active toasts are shared across windows, so one left open would be counted by a later
        // test.
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            toast->close();
        editor->close();
    }

    // A successful upload's suggested step reaches its toast.
    void a_success_with_a_suggestion_shows_it() {
        const nlohmann::json answer = {{"url", service_->base_url() + "/files/a.png"},
                                       {"quota", {{"limit", 100}, {"remaining", 9}}},
                                       {"cta", "signup_recommended"}};
        service_->script("/files/upload",
                         nlohmann::json::array({{{"status", 200}, {"body", answer.dump()}}}));
        auto* editor = new EditorWindow(glimbrel::test::solid_pixmap(320, 200, Qt::blue));
        editor->show();
        QSignalSpy finished(editor, &EditorWindow::upload_finished);
        editor->_upload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const auto result = finished.at(0).at(0).value<glimbrel::upload::UploadResult>();
        // A suggestion does not turn the upload into a failure: the same field came with a refusal
        // in the test before.
        QVERIFY(result.success);
        QCOMPARE(q(result.cta.value_or("")), QString("signup_recommended"));
        int nudges = 0;
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            for (const QLabel* label : toast->findChildren<QLabel*>())
                nudges += label->text() == "Running low on free uploads";
        QCOMPARE(nudges, 1);
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            toast->close();
        editor->close();
    }

    // An upload that outlasts its "Uploading..." toast keeps a sign on screen until it ends.
    void a_slow_upload_stays_visible_until_it_ends() {
        // Just a delay is scripted. The checks up to the one for zero finished signals have to fit
        // into these 1.5 seconds.
        service_->script("/files/upload", nlohmann::json::array({{{"delay_ms", 1500}}}));
        auto* editor = new EditorWindow(glimbrel::test::solid_pixmap(320, 200, Qt::red));
        editor->show();
        QSignalSpy finished(editor, &EditorWindow::upload_finished);
        editor->_upload();
        QCOMPARE(toasts_titled("Uploading..."), 1);
        // As when its display time runs out.
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            toast->close();
        // Closing may take a turn of the event loop, so both the old toast's going and the new
        // one's coming are awaited.
        QTRY_COMPARE(toasts_titled("Uploading..."), 0);
        QTRY_COMPARE(toasts_titled("Still uploading..."), 1);
        QCOMPARE(finished.count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // The replacement toast has to go by itself once the upload ends; nothing here closes it
        // before this check.
        QTRY_COMPARE(toasts_titled("Still uploading..."), 0);
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            toast->close();
        editor->close();
    }

    // A link the link check refuses is a failed upload: the screenshot stays on the
    // clipboard and nothing goes into the history.
    void a_refused_link_leaves_the_screenshot_on_the_clipboard() {
        // The reply has status 200, so the failure has to come from the check of the link and not
        // from the HTTP status.
        service_->script("/files/upload",
                         nlohmann::json::array(
                             {{{"status", 200}, {"body", "{\"url\": \"javascript:alert(1)\"}"}}}));
        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::magenta);
        // The test puts the picture on the clipboard itself, giving the upload something it could
        // wrongly overwrite.
        QGuiApplication::clipboard()->setImage(shot);
        // Earlier tests may have added entries, so the size is compared with this value and not
        // with zero.
        const auto history_before = glimbrel::upload::load_upload_history().size();
        auto* editor = new EditorWindow(glimbrel::test::solid_pixmap(64, 48, Qt::magenta));
        editor->show();
        QSignalSpy finished(editor, &EditorWindow::upload_finished);
        editor->_upload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const auto result = finished.at(0).at(0).value<glimbrel::upload::UploadResult>();
        QVERIFY(!result.success);
        QVERIFY2(!result.error.empty(), result.error.c_str());
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(64, 48));
        QVERIFY(!QGuiApplication::clipboard()->text().contains("javascript"));
        QCOMPARE(glimbrel::upload::load_upload_history().size(), history_before);
        QCOMPARE(toasts_titled("Upload Failed"), 1);
        for (auto* toast : glimbrel::upload::ToastNotification::active_toasts())
            toast->close();
        editor->close();
    }

    void a_window_closed_during_the_upload_drops_the_result() {
        // The delay keeps the upload running while the window closes.
        service_->script("/files/upload", nlohmann::json::array({{{"delay_ms", 600}}}));
        // A known text that a delivered link would replace.
        QGuiApplication::clipboard()->setText("before");
        const auto history_before = glimbrel::upload::load_upload_history().size();
        // QPointer turns null when the window is destroyed, which makes the deletion observable
        // without touching freed memory.
        QPointer<EditorWindow> editor =
            new EditorWindow(glimbrel::test::solid_pixmap(320, 200, Qt::yellow));
        editor->show();
        editor->_upload();
        editor->close();
        // The window must go at once and not wait for the upload to finish.
        QTRY_VERIFY(!editor);
        // Closing does not cancel the request: it still arrives at the service, and just its
        // result is dropped.
        QTRY_COMPARE_WITH_TIMEOUT(service_->requests("/files/upload").size(), std::size_t(1), 5000);
        QTest::qWait(300);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(glimbrel::upload::load_upload_history().size(), history_before);
    }
};

QTEST_MAIN(TestEditorUpload)
#include "test_editor_upload.moc"
