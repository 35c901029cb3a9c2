// The feedback dialog: its categories, the refusal of an empty description, the exact
// mailto address it hands to the mail program, and what it offers when the desktop has no
// mail program (the freedesktop tools on PATH stand for the desktop's own).
#include "support/feedback_dialog.h"
#include "support/system_sections.h"
#include "upload/notification.h"

#include "file_bytes.h"
#include "service_session.h"
#include "test_profile.h"
#include "url_catcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace glimbrel;
using support::FeedbackDialog;
using support::FeedbackMode;

namespace {

// Takes the first combo box found in the dialog, so the tests rely on the category box being that
// one. The items come back in display order.
QStringList categories(const FeedbackDialog& dialog) {
    QStringList items;
    const auto* box = dialog.findChild<QComboBox*>();
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Finds a button by its exact visible label and gives null when there is none. The tests click the
// result directly, so a changed label has to be changed here as well.
QPushButton* button(const FeedbackDialog& dialog, const QString& label) {
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
        if (candidate->text() == label)
            return candidate;
    return nullptr;
}

// The same search among the radio buttons, which choose between feedback and bug report.
QRadioButton* radio(const FeedbackDialog& dialog, const QString& label) {
    for (QRadioButton* candidate : dialog.findChildren<QRadioButton*>())
        if (candidate->text() == label)
            return candidate;
    return nullptr;
}

// Clicks Send and waits for the mail program's answer, which turns Send back on.
void send(FeedbackDialog& dialog) {
    // Send is off while the desktop is being asked and on again after the answer. A refused form
    // leaves it on, so the wait then ends at once. If the wait times out, the failure is recorded
    // and only this helper returns; the calling test goes on.
    QPushButton* send = button(dialog, "Send");
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_VERIFY(send->isEnabled());
}

// A picture file of that name in the test's scratch folder.
QString screenshot_file(const std::string& name) {
    const std::filesystem::path path = test::scratch_dir("screenshots") / name;
    // The content is not a picture. The tests only need a file that exists, since the message
    // names its path.
    test::write_file(path, "not read");
    return QString::fromStdString(path.string());
}

// Picks `path` in the file chooser that the browse button opens. The chooser reads its
// folder in the background and may not take the name at once: keep trying until it closes.
void choose_screenshot(FeedbackDialog& dialog, const QString& path) {
    // The click at the end does not return while the chooser is open, so the timer that fills it
    // in must be running before the click. Being local, it stops when the function returns.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [path] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(path);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // If the chooser complains about the name in a message box, that box is now the active
            // modal window. Closing it lets the next tick try the chooser again.
            box->close();
        }
    });
    poll.start(50);
    QTest::mouseClick(dialog.findChild<QPushButton*>("browse_btn"), Qt::LeftButton);
}

// A folder for PATH holding `programs` (name and shell script); only those are found.
QString tools_folder(const QString& name, const QList<std::pair<QString, QString>>& programs) {
    // With PATH reduced to this folder, a script finds no other programs by name. That is why the
    // scripts use shell built-ins such as echo and exit and call sleep by its full path.
    const std::filesystem::path dir = test::scratch_dir(name.toStdString());
    for (const auto& [program, script] : programs) {
        const std::filesystem::path file = dir / program.toStdString();
        test::write_file(file, "#!/bin/sh\n" + script.toStdString() + "\n");
        // The file needs the execute bit, or it would not be found as a program.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    return QString::fromStdString(dir.string());
}

// A desktop whose default mail program is set: the catcher below takes the address.
const QList<std::pair<QString, QString>> MAIL_DESKTOP = {{"xdg-open", "exit 0"},
                                                         {"xdg-mime", "echo mail.desktop"}};

// The system part of the expected body, without a final line break so that a test can append what
// follows. Platform and runtime come from the support functions, so the text fits the machine; the
// version is fixed and has to follow the program's.
QString system_lines() {
    return "--- System Info ---\nGlimbrel Version: 2.1.5\nOS: " +
           QString::fromStdString(support::platform_text()) +
           "\nC++: " + QString::fromStdString(support::runtime_text());
}

} // namespace

// All tests share one service session, while PATH and the catcher for mailto addresses are set
// anew before each. What a test sent is then read from the catcher, or from the session when it
// went to the service.
class TestFeedbackDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;
    std::unique_ptr<UrlCatcher> mail;

    // Cuts the last caught address after its first "&body=" and undoes the encoding, so "a%0Ab"
    // becomes two lines. An "&" inside the subject is written as %26 and cannot be taken for the
    // separator. At least one address must have been caught.
    QString opened_body() const {
        const QString address = mail->opened.last().toString(QUrl::FullyEncoded);
        const QString body = address.section("&body=", 1);
        return QString::fromUtf8(QByteArray::fromPercentEncoding(body.toUtf8()));
    }

  private slots:
    // The desktop's own file chooser cannot be driven from here; Qt's can.
    void initTestCase() {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        session = std::make_unique<ServiceSession>();
    }
    void init() {
        // Tests overwrite PATH with desktops of their own, so the working one is restored each
        // time. The new catcher starts with an empty list, which lets a test expect exactly one
        // message.
        qputenv("PATH", tools_folder("mail-desktop", MAIL_DESKTOP).toUtf8());
        mail = std::make_unique<UrlCatcher>(QStringList{"mailto"});
    }
    void cleanup() {
        mail.reset();
        // A toast can outlive the dialog that raised it. One left over would spoil the tests that
        // count the toasts or expect none.
        for (upload::ToastNotification* toast : upload::ToastNotification::active_toasts())
            delete toast;
    }

    // A space must become %20 and not "+", which a mail program would show as a plus sign. The
    // slash in "UI/UX" stays as it is.
    void encoding_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "[Glimbrel Feedback] UI/UX improvement"
                               << "Type: Feedback"
                               << "mailto:feedback@glimbrel.example.com?subject=%5BGlimbrel%20"
                                  "Feedback%5D%20UI/UX%20improvement&body=Type%3A%20Feedback";
        // Of the punctuation only - . / _ and ~ pass unchanged. In the body the line feed becomes
        // %0A alone, with no carriage return added, and a carriage return already there is kept as
        // %0D.
        QTest::newRow("every ASCII special")
            << " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
            << "a\nb\r\tc"
            << "mailto:feedback@glimbrel.example.com?subject=%20%21%22%23%24%25%26%27%28%29%2A%2B"
               "%2C-./%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~&body=a%0Ab%0D%09c";
        // Each character is encoded byte by byte from UTF-8: the dash gives three bytes and the
        // emoji, a surrogate pair in QString, gives four.
        QTest::newRow("non-ASCII as UTF-8")
            << QString::fromUtf8("Grüße — ok") << QString::fromUtf8("日本 😀")
            << "mailto:feedback@glimbrel.example.com?subject=Gr%C3%BC%C3%9Fe%20%E2%80%94%20ok"
               "&body=%E6%97%A5%E6%9C%AC%20%F0%9F%98%80";
    }
    void encoding() {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, address);
        QCOMPARE(support::mailto_address("feedback@glimbrel.example.com", subject, body), address);
    }

    void categories_follow_the_mode() {
        FeedbackDialog dialog;
        QVERIFY(radio(dialog, "Feedback")->isChecked());
        QCOMPARE(categories(dialog),
                 QStringList({"Feature request", "UI/UX improvement", "General feedback"}));
        // Switching the mode refills the category box but must not touch what the user has typed.
        // The new list starts at its first entry, in both directions.
        dialog.findChild<QTextEdit*>()->setPlainText("kept");
        QTest::mouseClick(radio(dialog, "Bug Report"), Qt::LeftButton);
        QCOMPARE(dialog.mode(), FeedbackMode::bug);
        QCOMPARE(categories(dialog),
                 QStringList({"Capture not working", "Upload failed", "Editor issue",
                              "Hotkey not responding", "Other"}));
        QCOMPARE(dialog.findChild<QComboBox*>()->currentText(), QString("Capture not working"));
        QCOMPARE(dialog.findChild<QTextEdit*>()->toPlainText(), QString("kept"));
        QTest::mouseClick(radio(dialog, "Feedback"), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QComboBox*>()->currentText(), QString("Feature request"));

        // The mode can also be given to the constructor, which must set both the radio button and
        // the list.
        FeedbackDialog bug(nullptr, FeedbackMode::bug);
        QVERIFY(radio(bug, "Bug Report")->isChecked());
        QCOMPARE(categories(bug).first(), QString("Capture not working"));
    }

    void shown_until_closed_data() {
        QTest::addColumn<bool>("bug");
        QTest::newRow("bug report") << true;
        QTest::newRow("feedback") << false;
    }
    void shown_until_closed() {
        QFETCH(bool, bug);
        std::optional<FeedbackMode> shown;
        // Both show functions block until the dialog closes, so the check is queued beforehand and
        // runs in the dialog's own event loop. It notes the mode and closes the dialog; if no
        // dialog was active, `shown` stays empty and the comparison fails.
        QTimer::singleShot(0, [&shown] {
            if (auto* open = qobject_cast<FeedbackDialog*>(QApplication::activeModalWidget())) {
                shown = open->mode();
                open->reject();
            }
        });
        bug ? support::show_bug_report(nullptr) : support::show_feedback(nullptr);
        QCOMPARE(shown, std::optional(bug ? FeedbackMode::bug : FeedbackMode::feedback));
    }

    void blank_description_is_refused() {
        FeedbackDialog dialog;
        dialog.show();
        // Spaces and a line break alone count as blank.
        dialog.findChild<QTextEdit*>()->setPlainText("   \n  ");
        send(dialog);
        QVERIFY(mail->opened.isEmpty());
        QVERIFY(dialog.isVisible());
        // The refusal is visible as a red colour in the text box's style sheet. It has to go once
        // a form with text is sent.
        QVERIFY(dialog.findChild<QTextEdit*>()->styleSheet().contains("#cc4444"));

        dialog.findChild<QTextEdit*>()->setPlainText("Now there is text.");
        send(dialog);
        QCOMPARE(mail->opened.size(), 1);
        QVERIFY(!dialog.findChild<QTextEdit*>()->styleSheet().contains("#cc4444"));
    }

    void the_prepared_message() {
        FeedbackDialog dialog;
        dialog.show();
        QTest::mouseClick(radio(dialog, "Bug Report"), Qt::LeftButton);
        // Index 1 is "Upload failed" only in the bug report list, so it is chosen after the mode
        // is switched.
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);
        // The spaces at both ends are to be trimmed and the inner line break kept. The ampersand,
        // curly quotes, equals and percent signs would damage the address if they went in
        // unencoded.
        dialog.findChild<QTextEdit*>()->setPlainText(
            QString::fromUtf8("  Upload & “quotes” = 100%?\n"
                              "Second line  "));
        dialog.findChild<QLineEdit*>()->setText(" me+tag@example.com ");
        send(dialog);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(mail->opened.size(), 1);
        const QString subject = "[Glimbrel Bug Report] Upload failed";
        const QString body = QString::fromUtf8("Type: Bug Report\nCategory: Upload failed\n\n"
                                               "Description:\nUpload & “quotes” = 100%?\n"
                                               "Second line\n\n") +
                             system_lines() + "\nReply-to: me+tag@example.com";
        // Compares the fully encoded address, so a character encoded differently fails even if it
        // would decode to the same text.
        QCOMPARE(mail->opened.last().toString(QUrl::FullyEncoded),
                 support::mailto_address("feedback@glimbrel.example.com", subject, body));

        const auto toasts = upload::ToastNotification::active_toasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->findChild<QLabel*>("toast_title")->text(),
                 QString("Email Client Opened"));
    }

    // A desktop slow to name its mail program leaves the form responsive, with Send off until
    // the answer; one that never answers hands the message to xdg-open after a few seconds.
    void slow_desktop_does_not_block_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("slow answer") << "/bin/sleep 1; echo mail.desktop";
        // exec puts sleep in the place of the shell, so ending the program ends the sleep too. At
        // 30 seconds it outlasts the wait below, and the row passes only if the dialog gives up on
        // the answer itself.
        QTest::newRow("no answer") << "exec /bin/sleep 30";
    }
    void slow_desktop_does_not_block() {
        QFETCH(QString, query);
        qputenv("PATH",
                tools_folder("slow", {{"xdg-open", "exit 0"}, {"xdg-mime", query}}).toUtf8());
        FeedbackDialog dialog;
        dialog.show();
        dialog.findChild<QTextEdit*>()->setPlainText("Sent while the desktop thinks.");
        QPushButton* send = button(dialog, "Send");
        QTest::mouseClick(send, Qt::LeftButton);
        // The click has returned while the query is still running, so the form is not blocked;
        // Send is off and nothing has been handed over yet.
        QVERIFY(!send->isEnabled());
        QVERIFY(mail->opened.isEmpty());
        QTRY_COMPARE(mail->opened.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A form closed while the desktop is still asked sends nothing: only the message of the
    // form opened after it (whose desktop answers a second later) reaches the mail program.
    void closed_while_asking_sends_nothing() {
        // Each call makes its own folder, so the second desktop does not rewrite the script that
        // the first form may still be running.
        const auto slow_desktop = [](const QString& name, const QString& seconds) {
            qputenv("PATH", tools_folder(name, {{"xdg-open", "exit 0"},
                                                {"xdg-mime",
                                                 "/bin/sleep " + seconds + "; echo mail.desktop"}})
                                .toUtf8());
        };
        slow_desktop("slow-1", "1");
        FeedbackDialog closed;
        closed.show();
        closed.findChild<QTextEdit*>()->setPlainText("Changed my mind.");
        QTest::mouseClick(button(closed, "Send"), Qt::LeftButton);
        QTest::mouseClick(button(closed, "Cancel"), Qt::LeftButton);
        QVERIFY(!closed.isVisible());

        // The closed form's query would end after one second and this one after two. If the closed
        // form still sent its message, that one would be caught first and the check for "This one
        // goes." would fail.
        slow_desktop("slow-2", "2");
        FeedbackDialog sent;
        sent.show();
        sent.findChild<QTextEdit*>()->setPlainText("This one goes.");
        QTest::mouseClick(button(sent, "Send"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(mail->opened.size(), 1, 10000);
        QVERIFY(opened_body().contains("This one goes."));
        QCOMPARE(closed.result(), int(QDialog::Rejected));
    }

    // Nothing took the message: the form stays with its text and says so; the message can be
    // copied, or sent to the report endpoint as feedback. No toast claims a mail program.
    void no_mail_program_data() {
        QTest::addColumn<QString>("tools");
        // Here a mail program is named but nothing can open the address; in the next row the
        // opener exists but xdg-mime prints no name. Both must end in the same way.
        QTest::newRow("no xdg-open") << tools_folder("bare", {{"xdg-mime", "echo mail.desktop"}});
        QTest::newRow("no default mail program")
            << tools_folder("no-mailer", {{"xdg-open", "exit 0"}, {"xdg-mime", "exit 0"}});
    }
    void no_mail_program() {
        QFETCH(QString, tools);
        qputenv("PATH", tools.toUtf8());
        session->start_signed_out();
        FeedbackDialog dialog;
        dialog.show();
        dialog.findChild<QTextEdit*>()->setPlainText("Please add a dark tray icon.");
        dialog.findChild<QLineEdit*>()->setText("me@example.com");
        send(dialog);

        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that has not been finished, so together with
        // isVisible this says that the form is still open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.findChild<QTextEdit*>()->toPlainText(),
                 QString("Please add a dark tray icon."));
        QVERIFY(upload::ToastNotification::active_toasts().isEmpty());
        const auto* status = dialog.findChild<QLabel*>("send_status");
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().startsWith("No mail program could be opened"),
                 qPrintable(status->text()));

        QTest::mouseClick(button(dialog, "Copy message"), Qt::LeftButton);
        // The copied text is plain, with To and Subject lines and then an empty line before the
        // body, so it can be pasted into a mail by hand.
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith("To: feedback@glimbrel.example.com\nSubject: [Glimbrel "
                                   "Feedback] Feature request\n\nType: Feedback\n"),
                 qPrintable(copied));
        QVERIFY(copied.contains("Please add a dark tray icon.\n"));

        QTest::mouseClick(button(dialog, "Send through Glimbrel instead"), Qt::LeftButton);
        // The request goes out in the background, so the test waits for it to arrive and then for
        // the form to close.
        QTRY_COMPARE(session->sent("/api/bug-reports").size(), std::size_t(1));
        const auto body = body_of(session->sent("/api/bug-reports").back());
        QCOMPARE(text(body["kind"]), QString("feedback"));
        QCOMPARE(text(body["email"]), QString("me@example.com"));
        QVERIFY(text(body["user_description"]).contains("Please add a dark tray icon."));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void screenshot_lines() {
        FeedbackDialog dialog;
        dialog.show();
        dialog.findChild<QTextEdit*>()->setPlainText("With a picture.");
        auto* include = dialog.findChild<QCheckBox*>();
        // The browse button is off until the box is ticked, so ticking must come before choosing.
        QVERIFY(!dialog.findChild<QPushButton*>("browse_btn")->isEnabled());
        include->setChecked(true);
        const QString shot = screenshot_file("shot one.png");
        choose_screenshot(dialog, shot);
        send(dialog);
        // No e-mail address was entered, so the screenshot part follows the system lines directly.
        // It gives the full path and asks the user to attach the file.
        QVERIFY(opened_body().endsWith(system_lines() +
                                       "\n\n--- Screenshot ---\nA screenshot was selected but "
                                       "cannot be attached via email link.\nFile: " +
                                       shot +
                                       "\nPlease attach it manually to this email before "
                                       "sending."));

        FeedbackDialog unticked;
        unticked.show();
        unticked.findChild<QTextEdit*>()->setPlainText("Picture chosen, then not.");
        unticked.findChild<QCheckBox*>()->setChecked(true);
        choose_screenshot(unticked, screenshot_file("shot.png"));
        // The path has already been chosen, but the tick decides: without it the message must not
        // mention the file.
        unticked.findChild<QCheckBox*>()->setChecked(false);
        send(unticked);
        // No e-mail and no screenshot: the runtime line ends the body.
        QVERIFY(opened_body().endsWith("Picture chosen, then not.\n\n" + system_lines()));
    }
};

// The tests use widgets, so main has to create a QApplication, which this macro does when the
// widgets module is in use.
QTEST_MAIN(TestFeedbackDialog)
#include "test_feedback_dialog.moc"
