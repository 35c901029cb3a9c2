// Every window and page of the program as a user meets it, checked for cut text, overlaps,
// missing glyphs, unnamed controls and windows larger than the screen. Runs on an X server
// of its own, sized and furnished as GLIMBREL_LAYOUT_SCREEN and GLIMBREL_LAYOUT_DESKTOP say.
#include "app/controller_dialogs.h"
#include "app/fonts.h"
#include "onboarding/shortcuts_dialog.h"
#include "onboarding/tutorial_palette.h"
#include "onboarding/tutorial_window.h"
#include "onboarding/welcome_splash.h"
#include "recent/capture_store.h"
#include "recent/recent_captures_window.h"
#include "settings_ui/self_host_wizard.h"
#include "settings_ui/settings_dialog.h"
#include "settings_ui/upload_config_dialog.h"
#include "support/bug_report_dialog.h"
#include "support/feedback_dialog.h"
#include "widgets/program_look.h"

#include "layout_checks.h"
#include "private_display.h"
#include "self_host_stand_in.h"
#include "test_profile.h"
#include "window_steps.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMultiMap>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace glimbrel;

namespace {

// Kept outside the test class because main hands it to exec_on_private_display, while initTestCase
// needs it again to start the desktop's helpers. A unique_ptr cannot be copied, so both work on
// this same object.
std::unique_ptr<PrivateDisplay> display;

// An unset variable gives an empty string, which the callers treat as "not wanted": no pictures
// are saved and no window manager or compositor is started.
QString setup(const char* name) {
    return qEnvironmentVariable(name);
}

} // namespace

// Each test opens a window, brings it to the states a user can reach and passes each state to
// look_at, which only collects. The verdict falls in cleanup, so one run reports the faults of all
// the states it got to instead of stopping at the first. Qt Test runs the slots in the order they
// are declared, and the last one depends on what the earlier ones gathered.
class TestLayout : public QObject {
    Q_OBJECT

    test::TestProfile profile;

    // Lives for one test: init empties it, look_at fills it and cleanup judges it. The heading
    // faces below are never cleared, as they are compared across all windows.
    QStringList faults;
    // The faces of the window headings seen so far (labels of 20 pt and more), and where.
    QMultiMap<QString, QString> heading_faces;

    // Collects the faults of `window` as it is now; each test reports them all at its end.
    // With GLIMBREL_LAYOUT_SHOTS set, each window looked at is also saved there as a picture.
    void look_at(const QWidget& window, const QString& what) {
        // Layouts redo their geometry on posted requests.
        QCoreApplication::processEvents();
        // With the screen "1280x720" and the state "tutorial page 2", the file is called
        // 1280x720-tutorial-page-2.png. The const_cast is there because QWidget::grab is not a
        // const method.
        if (const QString shots = setup("GLIMBREL_LAYOUT_SHOTS"); !shots.isEmpty())
            const_cast<QWidget&>(window).grab().save(
                QString("%1/%2-%3.png")
                    .arg(shots, setup("GLIMBREL_LAYOUT_SCREEN"), what)
                    .replace(' ', '-'));
        // The state's name goes in front of each fault, since one test may look at many pages and
        // reports them together.
        for (const QString& fault : test::layout_faults(&window))
            faults << what + ": " + fault;
        // QFontInfo tells which font was really matched, not which was asked for, so a substituted
        // face is noticed. The key is the family followed by 1 for bold or 0, so the same family
        // in two weights counts as two faces.
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && QFontInfo(label->font()).pointSizeF() >= 20)
                heading_faces.insert(QFontInfo(label->font()).family() + " " +
                                         QString::number(QFontInfo(label->font()).bold()),
                                     what);
    }

  private slots:
    void init() { faults.clear(); }
    void cleanup() {
        // Each fault is printed as a line of its own first, because the failed check carries only
        // their number.
        for (const QString& fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults").arg(faults.size())));
    }

    // The fonts and the program's look are set before any window is built. The desktop variable
    // may name both helpers, one or neither, and each is started only when its name occurs in it.
    void initTestCase() {
        QVERIFY2(display->running(), "no Xvfb of our own");
        // As the program dresses itself at start.
        app::install_font_substitutes();
        widgets::use_program_look(*qApp);
        const QString desktop = setup("GLIMBREL_LAYOUT_DESKTOP");
        if (desktop.contains("openbox"))
            QVERIFY(display->start_window_manager());
        if (desktop.contains("xcompmgr"))
            QVERIFY(display->start_compositor());
    }

    void welcome_splash() {
        onboarding::WelcomeSplash splash;
        present(splash);
        look_at(splash, "splash");
    }

    void tutorial() {
        onboarding::TutorialWindow window;
        present(window);
        for (int page = 0; page < onboarding::NUM_PAGES; ++page) {
            // Page 0 is there from the start; each later one is reached with the Right key. The
            // slide must have ended before the page is looked at, or two half-shown pages would be
            // checked.
            if (page > 0) {
                QTest::keyClick(&window, Qt::Key_Right);
                QTRY_VERIFY(!window.sliding());
            }
            look_at(window, QString("tutorial page %1").arg(page));
        }
    }

    void shortcuts_reference() {
        onboarding::ShortcutsDialog dialog;
        present(dialog);
        look_at(dialog, "shortcuts");
    }

    void settings_pages() {
        settings_ui::SettingsDialog dialog;
        present(dialog);
        for (int page = 0; page < 5; ++page) {
            // The short wait after switching runs the event loop, so that the new page is laid out
            // before it is examined.
            dialog.switch_page(page);
            QTest::qWait(20);
            look_at(dialog, QString("settings page %1").arg(page));
        }
    }

    void server_forms() {
        settings_ui::UploadConfigDialog dialog;
        present(dialog);
        auto* type = dialog.findChild<QComboBox*>("server_type");
        QVERIFY(type);
        // Goes by the entries of the list itself, so a server type added to the dialog is checked
        // without a change here.
        for (int i = 0; i < type->count(); ++i) {
            type->setCurrentIndex(i);
            QTest::qWait(20);
            look_at(dialog, "server form " + type->itemText(i));
        }
    }

    void self_host_wizard() {
        test::ServiceStandIn service;
        auto* wizard = new settings_ui::SelfHostWizard;
        present(*wizard);
        look_at(*wizard, "wizard intro");
        click(wizard, "Get started");
        // Signed out, the download fails with its message beside the button.
        click(wizard, "Download dashboard.zip");
        // The click returns before the download has ended. The status begins with "Down" while it
        // runs, so the wait is over once another text has replaced it.
        QTRY_VERIFY(!wizard->findChild<QLabel*>("download_status")->text().startsWith("Down"));
        look_at(*wizard, "wizard download step");
        click(wizard, "Next");
        look_at(*wizard, "wizard deploy step");
        click(wizard, "Next");
        // The address points to the local service started above, so the connection test gets a
        // real answer without leaving the machine.
        wizard->findChild<QLineEdit*>("dashboard_url")
            ->setText(QString::fromStdString(test::dashboard_url(service)));
        wizard->findChild<QLineEdit*>("dashboard_key")->setText(test::DASHBOARD_KEY);
        click(wizard, "Test Connection");
        // visible_button gives null while no visible button has this text, so it is checked before
        // isEnabled is called. The connection test counts as over when the button is back under
        // its own name and can be pressed, for which it has 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(visible_button(wizard, "Test Connection") &&
                                     visible_button(wizard, "Test Connection")->isEnabled(),
                                 15000);
        look_at(*wizard, "wizard connect step");
        click(wizard, "Next");
        // Steps count from 0: intro, download, deploy, connect, last. Reaching 4 shows that Next
        // was accepted after the connection test; otherwise the connect step would be looked at
        // twice.
        QCOMPARE(wizard->current_step(), 4);
        look_at(*wizard, "wizard last step");
        wizard->close();
    }

    void bug_report() {
        support::BugReportDialog dialog;
        present(dialog);
        look_at(dialog, "bug report");
    }

    // Windows without a style sheet of their own take the program's palette.
    void about_box_and_file_dialog() {
        // The about box runs its own event loop: looked at from inside it.
        QTimer poll;
        // show_about does not return until the box is closed, so the timer has to be running
        // beforehand and fires inside the box's own loop. Ticks that come before the box is
        // active, visible and exposed do nothing and leave the work to the next one.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || !box->windowHandle()->isExposed())
                return;
            // Stopped before looking, since look_at processes events and a further tick could
            // otherwise enter this function again. Closing the box then lets show_about return.
            poll.stop();
            look_at(*box, "about box");
            box->close();
        });
        poll.start(50);
        app::ControllerDialogs().show_about();

        QFileDialog dialog(nullptr, "Save Screenshot");
        // Qt's own dialog is made of widgets that can be searched for faults; a native one would
        // offer none.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        present(dialog);
        look_at(dialog, "save dialog");
    }

    // One capture saved and uploaded under long names, one still open in an editor.
    void recent_captures() {
        QImage picture(1600, 900, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Times are in milliseconds and follow a believable order: created 60 seconds ago, saved
        // 55, uploaded 54, closed 50.
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        recent::Capture saved;
        saved.id = recent::new_capture_id();
        saved.created = saved.updated = now - 60000;
        saved.closed = now - 50000;
        saved.size = picture.size();
        saved.saved_path = "/home/user/Desktop/Glimbrel 2027-01-04 17.05.09 quarterly report.png";
        saved.saved = now - 55000;
        saved.uploaded_url = "https://shots.example.org/u/2027/01/04/a-rather-long-upload-name.png";
        saved.uploaded = now - 54000;
        recent::Capture editing = saved;
        editing.id = recent::new_capture_id();
        editing.updated = now;
        // Zero stands for "has not happened", which makes this record the one still open. It needs
        // an id of its own, or both would be the same capture.
        editing.closed = editing.saved = editing.uploaded = 0;
        // The lambda holds its own copy of the bytes, so it stays valid should it be called after
        // this loop has moved on.
        for (const recent::Capture& record : {saved, editing})
            recent::keep(
                record, [png] { return png; }, picture);
        // The captures must be fully written before the window opens, or it might show a list
        // without them.
        QVERIFY(recent::wait_for_writes());
        recent::RecentCapturesWindow* window = recent::RecentCapturesWindow::show_window({});
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // show_window shows the window itself, so the steps of present are repeated here: wait
        // until it is exposed, then move the pointer away so that no hover colour shows.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomLeft());
        QTest::qWait(100);
        look_at(*window, "recent captures");
        window->close();
    }

    void feedback() {
        support::FeedbackDialog dialog;
        present(dialog);
        look_at(dialog, "feedback");
    }

    // Last: every window looked at above heads in one face.
    void headings_share_one_face() {
        // Without this check a run that met no heading at all would have nothing to compare. The
        // faces are printed with the states they were seen in, so that a second face can be traced
        // to its window.
        QVERIFY(!heading_faces.isEmpty());
        for (const QString& face : heading_faces.uniqueKeys())
            qWarning().noquote() << face << "in"
                                 << QStringList(heading_faces.values(face)).join(", ");
        QCOMPARE(heading_faces.uniqueKeys().size(), 1);
    }
};

// Written out instead of QTEST_MAIN because the X server has to exist before a QApplication can
// connect to it.
int main(int argc, char** argv) {
    return exec_on_private_display<TestLayout>(display, "#305fa0", setup("GLIMBREL_LAYOUT_SCREEN"),
                                               argc, argv);
}

#include "test_layout.moc"
