/*
 * Tests the toasts on screen: where they stand, how they move when one goes, when they end, and
 * what their presets say and do on a click. Helpers create a toast and work out the place expected
 * of it, and the tests compare real widgets with that arithmetic. The toasts share one list for
 * the whole process, so it has to be emptied between tests. Movement, fading and deletion need a
 * running event loop, hence the QTRY macros and qWait, while plain comparisons pin what must
 * already hold when a call returns.
 */
#include "upload/notification.h"
#include "upload/notification_presets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "url_catcher.h"

using glimbrel::upload::ToastNotification;

namespace {

QRect area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Top edge of a slot, counted upwards from the lowest, 0. A toast is 80 high with a margin of 16
// below it, hence 96, and the next one starts 80 + 8 higher. With a bottom() of 1079, slot 0 is at
// 983 and slot 1 at 895.
int slot_top(int slot) {
    return area().bottom() - 96 - slot * 88;
}

QString text_of(ToastNotification* toast, const char* name) {
    return toast->findChild<QLabel*>(name)->text();
}

// A minute by default, so that a toast doesn't time out in a test that isn't about time. The
// QPointer turns null once the toast is deleted, which lets a test wait for that.
QPointer<ToastNotification> show(int duration_ms = 60000) {
    auto* toast = new ToastNotification("Title", "Message", "info", duration_ms);
    toast->show_animated();
    return toast;
}

} // namespace

class TestNotification : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this after each test and each data row. A toast left over would hold the
    // lowest slot and shift the places the next test expects.
    void cleanup() {
        for (ToastNotification* toast : ToastNotification::active_toasts())
            delete toast;
        QVERIFY(ToastNotification::active_toasts().isEmpty());
    }

    void three_toasts_stack_upwards_from_the_corner() {
        QList<QPointer<ToastNotification>> toasts;
        for (int i = 0; i < 3; ++i) {
            toasts << show();
            // Each starts just below the screen and slides up.
            QCOMPARE(toasts.last()->y(), area().bottom() + 10);
        }
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(toasts[i]->y(), slot_top(i));
            QCOMPARE(toasts[i]->x(), area().right() - 340 - 16);
            QCOMPARE(toasts[i]->size(), QSize(340, 80));
        }
        QCOMPARE(ToastNotification::active_toasts(),
                 (QList<ToastNotification*>{toasts[0], toasts[1], toasts[2]}));
    }

    // The stack keeps clear of what it is told to: above a bar along the bottom (and what
    // stands on it), at the left of a panel on the right, in the corner when nothing is free.
    void the_stack_keeps_clear_of_blocked_areas_data() {
        QTest::addColumn<QList<QRect>>("blocked");
        QTest::addColumn<QPoint>("lowest");
        QTest::addColumn<QPoint>("highest");
        // QRect's right() and bottom() are the last pixels inside, so this screen ends at 1919 and
        // 1079. Each row gives the first and the last of three slots, which lie two steps of 88
        // apart.
        const QRect screen(0, 0, 1920, 1080);
        const int right = 1919 - 340 - 16;
        QTest::newRow("nothing") << QList<QRect>{} << QPoint(right, 1079 - 16 - 80)
                                 << QPoint(right, 1079 - 16 - 80 - 2 * 88);
        QTest::newRow("bottom bar")
            << QList<QRect>{{0, 1000, 1920, 80}} << QPoint(right, 1000 - 8 - 80)
            << QPoint(right, 1000 - 8 - 80 - 2 * 88);
        // Clearing only the lower bar would put the toast at rows 912 to 991, across the second
        // bar's 900 to 959, so the search has to go on upwards to 900 - 8 - 80 = 812.
        QTest::newRow("two bars, one above the other")
            << QList<QRect>{{0, 1000, 1920, 80}, {1500, 900, 400, 60}}
            << QPoint(right, 900 - 8 - 80) << QPoint(right, 900 - 8 - 80 - 2 * 88);
        // In the right column a toast would cover x 1563 to 1902 and meet the panel at any height,
        // so the stack moves to x = 16, the margin from the screen's left edge.
        QTest::newRow("right column taken")
            << QList<QRect>{{1500, 0, 420, 1080}} << QPoint(16, 1079 - 16 - 80)
            << QPoint(16, 1079 - 16 - 80 - 2 * 88);
        // 292 is 300 less the gap of 8. The slots are at 212, 124 and 36, so three still fit above
        // the bar and the right column is kept.
        QTest::newRow("all but the top")
            << QList<QRect>{{0, 300, 1920, 780}} << QPoint(right, 292 - 80)
            << QPoint(right, 292 - 80 - 2 * 88);
        QTest::newRow("right column, and the left's bottom")
            << QList<QRect>{{1500, 0, 420, 1080}, {0, 600, 600, 480}} << QPoint(16, 592 - 80)
            << QPoint(16, 592 - 80 - 2 * 88);
        // With the whole screen blocked the result equals that of nothing blocked: toasts then
        // cover something rather than not being shown.
        QTest::newRow("no room anywhere") << QList<QRect>{screen} << QPoint(right, 1079 - 16 - 80)
                                          << QPoint(right, 1079 - 16 - 80 - 2 * 88);
    }
    void the_stack_keeps_clear_of_blocked_areas() {
        QFETCH(QList<QRect>, blocked);
        QFETCH(QPoint, lowest);
        QFETCH(QPoint, highest);
        // The screen is passed in, so these rows don't depend on the real one. The variable can't
        // be called slots, which Qt defines as a macro.
        const QList<QPoint> slots_of =
            glimbrel::upload::toast_slots(QRect(0, 0, 1920, 1080), QSize(340, 80), 3, blocked);
        QCOMPARE(slots_of.size(), 3);
        QCOMPARE(slots_of.first(), lowest);
        QCOMPARE(slots_of.last(), highest);
    }

    // A toast shown while an area must stay clear goes around it.
    void a_shown_toast_avoids_a_reported_area() {
        QObject owner;
        const QRect bar(area().left(), area().bottom() - 59, area().width(), 60);
        glimbrel::upload::keep_toasts_clear(&owner, [bar] { return QList<QRect>{bar}; });
        QPointer<ToastNotification> toast = show();
        QTRY_COMPARE(toast->y(), bar.top() - 8 - 80);
    }

    void clicking_the_lowest_removes_it_and_the_others_slide_down() {
        QList<QPointer<ToastNotification>> toasts{show(), show(), show()};
        QTRY_COMPARE(toasts[2]->y(), slot_top(2));

        QTest::mouseClick(toasts[0], Qt::LeftButton);
        QVERIFY(!toasts[0] || !toasts[0]->isVisible());
        QTRY_VERIFY(!toasts[0]);
        QTRY_COMPARE(toasts[1]->y(), slot_top(0));
        QTRY_COMPARE(toasts[2]->y(), slot_top(1));
        QCOMPARE(ToastNotification::active_toasts().size(), 2);
    }

    void a_toast_still_sliding_in_moves_to_its_new_slot() {
        QPointer<ToastNotification> first = show();
        QPointer<ToastNotification> second = show();
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_COMPARE(second->y(), slot_top(0));
        // Reaching slot 0 once isn't enough: a slide-in left running would carry the toast back to
        // slot 1 at its end, so its place is compared again later.
        QTest::qWait(350); // past the end of the slide-in
        QCOMPARE(second->y(), slot_top(0));
    }

    // The change from uploading to success must not leave a hole at the bottom. The list is
    // compared without waiting, because close() has to give up the slot before the next toast
    // takes its own; the widget itself may be deleted later.
    void closed_by_its_owner_it_frees_the_lowest_slot_at_once() {
        QPointer<ToastNotification> uploading = glimbrel::upload::show_uploading();
        uploading->close();
        QPointer<ToastNotification> success =
            glimbrel::upload::show_upload_success("https://x.test/a.png", 120);
        QCOMPARE(ToastNotification::active_toasts(), QList<ToastNotification*>{success});
        QTRY_COMPARE(success->y(), slot_top(0));
        QTRY_VERIFY(!uploading);
    }

    // Dismissal and deletion are two moments. At the first the toast leaves the list and the one
    // above moves down, while the widget still exists to fade out; calling is_dismissed() through
    // short_lived relies on the fade outlasting the polling.
    void the_display_time_ends_in_a_fade_and_frees_the_slot() {
        QPointer<ToastNotification> short_lived = show(50);
        QPointer<ToastNotification> above = show();
        QTRY_VERIFY(short_lived->is_dismissed());
        QCOMPARE(ToastNotification::active_toasts(), QList<ToastNotification*>{above});
        QTRY_COMPARE(above->y(), slot_top(0));
        QTRY_VERIFY_WITH_TIMEOUT(!short_lived, 3000); // deleted once the 400 ms fade ends
    }

    // The display time of 100 ms runs out during the wait of 250 ms, when the click has already
    // dismissed the toast. The late timer must neither touch the deleted widget nor dismiss its
    // neighbour.
    void a_timer_after_a_click_does_nothing() {
        QPointer<ToastNotification> clicked = show(100);
        QPointer<ToastNotification> other = show();
        QTest::mouseClick(clicked, Qt::LeftButton);
        QTest::qWait(250);
        QVERIFY(!clicked);
        QCOMPARE(ToastNotification::active_toasts(), QList<ToastNotification*>{other});
        QVERIFY(!other->is_dismissed());
    }

    void preset_texts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<qint64>("elapsed_ms");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The address before the filler has 22 characters, so 22 + 27 = 49 and 22 + 23 + 5 = 50,
        // the two sides of the limit.
        const QString link49 = "https://glimbrel.test/" + QString(27, 'a');
        const QString link50 = "https://glimbrel.test/" + QString(23, 'b') + "c.png";
        QTest::newRow("49-character link whole") << "success" << link49 << qint64(0) << "Uploaded"
                                                 << "Link copied: " + link49;
        // Of the link, 20 + 3 + 25 = 48 characters remain. An elapsed time above zero is added to
        // the title, while the 0 of the row before leaves it bare.
        QTest::newRow("50-character link shortened")
            << "success" << link50 << qint64(812) << "Uploaded (812ms)"
            << "Link copied: " + link50.left(20) + "..." + link50.right(25);
        // What happened, in words; what to do and the error itself are behind a click.
        QTest::newRow("error in its own words")
            << "error"
            << "Upload limit reached" << qint64(0) << "Upload Failed"
            << "The upload failed: Upload limit reached.";
        // The whole message comes to 19 + 78 + 3 = 100 characters, counting the introduction and
        // the dots.
        QTest::newRow("long error cut")
            << "error" << QString(200, 'e') << qint64(0) << "Upload Failed"
            << "The upload failed: " + QString(78, 'e') + "...";
        QTest::newRow("error explained")
            << "error"
            << "Host key of h.test port 22 has changed; upload refused.\nIf the server's key "
               "was replaced on purpose, delete line 1 of /home/u/sftp_known_hosts."
            << qint64(0) << "Upload Failed"
            << "The server's identity does not match the one recorded for it.";
        QTest::newRow("uploading") << "uploading" << QString() << qint64(0) << "Uploading..."
                                   << "Sending screenshot to server";
    }
    void preset_texts() {
        QFETCH(QString, kind);
        QFETCH(QString, argument);
        QFETCH(qint64, elapsed_ms);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QPointer<ToastNotification> toast =
            kind == "success" ? glimbrel::upload::show_upload_success(argument, elapsed_ms)
            : kind == "error" ? glimbrel::upload::show_upload_error(argument)
                              : glimbrel::upload::show_uploading();
        QCOMPARE(text_of(toast, "toast_title"), title);
        QCOMPARE(text_of(toast, "toast_message"), message);
    }

    // Each preset's icon and display time, the four on screen at once (the time within 2 %).
    // A click on a failure toast opens the whole explanation, the error as its details.
    void a_failure_toast_opens_its_details() {
        const QString error = "HTTP 403 Forbidden for url: https://h.test/up; the server said: "
                              "quota exceeded";
        QPointer<ToastNotification> toast = glimbrel::upload::show_upload_error(error);
        QString text;
        QString details;
        // The box is modal and may keep mouseClick from returning until it is closed, so a timer
        // started before the click has to find and close it. Its texts are copied first, because
        // the box may not outlive done().
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                details = box->detailedText();
                box->done(QMessageBox::Ok);
            }
        });
        watch.start();
        QTest::mouseClick(toast, Qt::LeftButton);
        QTRY_VERIFY(!details.isEmpty());
        QCOMPARE(text, QString("The upload failed.\nThe server said: \"quota exceeded\". The "
                               "server refused the upload. Check the key or the headers in the "
                               "server's settings."));
        QCOMPARE(details, error);
    }

    void presets_look_and_time() {
        struct Preset {
            QPointer<ToastNotification> toast;
            QString character;
            QColor circle;
            qint64 duration_ms;
            qint64 dismissed_at = -1;
        };
        QElapsedTimer clock;
        clock.start();
        std::vector<Preset> presets = {
            {glimbrel::upload::show_upload_success("https://x.test/a.png", 0),
             QString::fromUtf8("✓"), QColor("#2a3a2a"), 4000},
            {glimbrel::upload::show_upload_error("refused"), QString::fromUtf8("✗"),
             QColor("#3a2a2a"), 4000},
            {glimbrel::upload::show_uploading(), QString::fromUtf8("↑"), QColor("#2a2a3a"), 15000},
            {glimbrel::upload::show_cta_notification("Title", "Subtitle", "https://x.test/"),
             QString::fromUtf8("↑"), QColor("#2a2a3a"), 8000},
        };
        for (Preset& preset : presets) {
            auto* icon = preset.toast->findChild<QLabel*>("toast_icon");
            QCOMPARE(icon->text(), preset.character);
            // Inside the circle, above the character.
            QCOMPARE(icon->grab().toImage().pixelColor(16, 3), preset.circle);
        }
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        connect(&poll, &QTimer::timeout, [&] {
            for (Preset& preset : presets)
                if (preset.dismissed_at < 0 && (!preset.toast || preset.toast->is_dismissed()))
                    preset.dismissed_at = clock.elapsed();
        });
        poll.start(2);
        // The macros' default wait of 5 seconds would end before the toasts of 8 and 15 seconds
        // do.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(presets.begin(), presets.end(),
                                             [](const Preset& p) { return p.dismissed_at >= 0; }),
                                 17000);
        // The division by 50 gives the 2 %: 80 ms for 4000, 160 for 8000 and 300 for 15000. The
        // clock starts before the toasts are made, so their set-up counts against it too.
        for (const Preset& preset : presets)
            QVERIFY2(std::abs(preset.dismissed_at - preset.duration_ms) <= preset.duration_ms / 50,
                     qPrintable(
                         QString("%1 ms for %2").arg(preset.dismissed_at).arg(preset.duration_ms)));
    }

    void shortened_link_has_48_characters() {
        const QString link = QString(30, 'x') + QString(30, 'y');
        const QString shortened = glimbrel::upload::shorten_link(link);
        QCOMPARE(shortened.size(), 48);
        QCOMPARE(shortened, QString(20, 'x') + "..." + QString(25, 'y'));
    }

    // A QLabel left to detect the format itself would render this as bold text, so markup in an
    // error could change how the toast looks.
    void server_text_is_shown_as_plain_text() {
        QPointer<ToastNotification> toast = glimbrel::upload::show_upload_error("<b>bad</b>");
        QCOMPARE(toast->findChild<QLabel*>("toast_message")->textFormat(), Qt::PlainText);
    }

    void a_suggestion_opens_its_page_when_clicked() {
        // Has to exist before the click, so that the address lands in opened instead of going to a
        // browser.
        UrlCatcher catcher({"https"});
        QPointer<ToastNotification> toast = glimbrel::upload::show_cta_notification(
            "Running low on free uploads", "Sign up for 500 uploads/month + library",
            "https://svc.test/signup");
        QVERIFY(toast);
        QCOMPARE(text_of(toast, "toast_title"), QString("Running low on free uploads"));
        QCOMPARE(toast->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(toast, Qt::LeftButton);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://svc.test/signup")});
        QTRY_VERIFY(!toast);
        QVERIFY(ToastNotification::active_toasts().isEmpty());
    }
};

QTEST_MAIN(TestNotification)
#include "test_notification.moc"
