#include "core/settings.h"
#include "onboarding/tutorial_cards.h"
#include "onboarding/tutorial_page.h"
#include "onboarding/tutorial_palette.h"
#include "onboarding/tutorial_window.h"

#include "test_profile.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace glimbrel;
using onboarding::TutorialWindow;

namespace {

QPushButton* button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

bool completed() {
    const auto record = settings::load_settings();
    return record.value("tutorial_completed", false);
}

void go_to(TutorialWindow& window, int page) {
    while (window.current_page() < page) {
        QTest::keyClick(&window, Qt::Key_Right);
        QTRY_VERIFY(!window.sliding());
    }
}

void set_hotkeys(const settings::Record& hotkeys) {
    auto record = settings::load_settings();
    record["hotkeys"] = hotkeys;
    settings::save_settings(record);
}

} // namespace

class TestTutorial : public QObject {
    Q_OBJECT

    test::TestProfile profile;

  private slots:
    void init() { std::filesystem::remove(settings::settings_path()); }

    // The screen of this test is 1280 x 720: 80 % of its height (576) is less than the pages
    // want, so the window takes 90 % of it.
    void sized_from_the_available_area() {
        TutorialWindow window;
        QCOMPARE(window.size(), QSize(665, 648));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.pos(), QPoint((1280 - 665) / 2, (720 - 648) / 2));
        QVERIFY(window.isModal());
    }

    void first_page_fills_the_page_area_once_shown() {
        TutorialWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        onboarding::TutorialPage* first = window.page(0);
        QTRY_COMPARE(first->geometry(), first->parentWidget()->rect());
        QVERIFY(first->parentWidget()->height() > 300);
        for (int i = 1; i < onboarding::NUM_PAGES; ++i) {
            QVERIFY(window.page(i)->isHidden());
            QCOMPARE(window.page(i)->x(), first->width());
        }
    }

    void next_twice_quickly_moves_one_page() {
        TutorialWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* next = button(window, "Next");
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_Right);
        QCOMPARE(window.current_page(), 1);
        QVERIFY(window.sliding());
        QTRY_VERIFY(!window.sliding());
        QCOMPARE(window.current_page(), 1);
        onboarding::TutorialPage* shown = window.page(1);
        QCOMPARE(shown->geometry(), shown->parentWidget()->rect());
        QVERIFY(window.page(0)->isHidden());
        QVERIFY(button(window, "Back")->isVisible());
    }

    void navigation_follows_the_page() {
        TutorialWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(button(window, "Back")->isHidden());
        QTest::keyClick(&window, Qt::Key_Left);
        QCOMPARE(window.current_page(), 0);

        go_to(window, onboarding::NUM_PAGES - 1);
        QVERIFY(!button(window, "Next"));
        QCOMPARE(button(window, "Get Started")->width(), 160);
        QVERIFY(button(window, "Skip")->isHidden());

        QTest::keyClick(&window, Qt::Key_Left);
        QTRY_VERIFY(!window.sliding());
        QCOMPARE(window.current_page(), onboarding::NUM_PAGES - 2);
        QCOMPARE(button(window, "Next")->width(), 140);
        QVERIFY(button(window, "Skip")->isVisible());
    }

    void finishing_stores_completion_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("how"); // a key or a button's text
        QTest::newRow("Escape on page 2") << 2 << "Escape";
        QTest::newRow("Space on the last page") << 5 << "Space";
        QTest::newRow("Return on the last page") << 5 << "Return";
        QTest::newRow("Get Started") << 5 << "Get Started";
        QTest::newRow("Skip") << 1 << "Skip";
    }
    void finishing_stores_completion() {
        QFETCH(int, page);
        QFETCH(QString, how);
        TutorialWindow window;
        QSignalSpy accepted(&window, &QDialog::accepted);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        go_to(window, page);
        QVERIFY(!completed());
        if (how == "Escape")
            QTest::keyClick(&window, Qt::Key_Escape);
        else if (how == "Space")
            QTest::keyClick(&window, Qt::Key_Space);
        else if (how == "Return")
            QTest::keyClick(&window, Qt::Key_Return);
        else
            QTest::mouseClick(button(window, how), Qt::LeftButton);
        QCOMPARE(accepted.size(), 1);
        QVERIFY(completed());
    }

    void closing_stores_nothing() {
        QTimer::singleShot(200, [] {
            if (QWidget* tutorial = QApplication::activeModalWidget())
                tutorial->close();
        });
        QCOMPARE(onboarding::show_tutorial(nullptr), false);
        QVERIFY(!completed());
        QVERIFY(onboarding::should_show_tutorial());
    }

    void replaying_finishes_again() {
        auto record = settings::load_settings();
        record["tutorial_completed"] = true;
        settings::save_settings(record);
        QVERIFY(!onboarding::should_show_tutorial());
        QTimer::singleShot(200, [] {
            if (QWidget* tutorial = QApplication::activeModalWidget())
                QTest::keyClick(tutorial, Qt::Key_Escape);
        });
        QCOMPARE(onboarding::show_tutorial(nullptr), true);
        QVERIFY(completed());
    }

    void shows_the_hotkeys_in_force() {
        set_hotkeys({{"region", "Ctrl+Shift+F9"}, {"upload_region", "Alt+U"}});
        TutorialWindow window;
        QStringList keys;
        for (auto* badge :
             window.page(onboarding::CAPTURE_PAGE)->findChildren<onboarding::HotkeyBadge*>())
            keys << badge->keys();
        QCOMPARE(keys, QStringList({"Ctrl+Shift+F9", "Ctrl+Alt+6", "Alt+U"}));
        QStringList texts;
        for (QLabel* label : window.page(5)->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains("Start capturing with Ctrl+Shift+F9. Glimbrel runs quietly in "
                                "your system tray."),
                 qPrintable(texts.join(" | ")));
    }

    // The last page's picture draws the region hotkey: another hotkey, another picture.
    void last_picture_draws_the_region_hotkey() {
        const auto picture = [] {
            TutorialWindow window;
            window.show();
            go_to(window, onboarding::NUM_PAGES - 1);
            return window.page(5)->grab(QRect(0, 0, 600, 230)).toImage();
        };
        const QImage with_default = picture();
        set_hotkeys({{"region", "Ctrl+Shift+F9"}});
        QVERIFY(picture() != with_default);
    }
};

QTEST_MAIN(TestTutorial)
#include "test_tutorial.moc"
