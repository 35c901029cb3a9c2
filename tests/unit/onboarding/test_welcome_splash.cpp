#include "core/settings.h"
#include "onboarding/start_splash.h"
#include "onboarding/svg_logo.h"
#include "onboarding/tutorial_window.h"
#include "onboarding/welcome_splash.h"

#include "markup_check.h"
#include "service_session.h"
#include "splash_probe.h"
#include "url_catcher.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace glimbrel;
using onboarding::WelcomeSplash;

namespace {

settings::Record stored() {
    return settings::load_settings();
}

bool stored_flag(const char* key) {
    const auto record = stored();
    return record.contains(key) && record[key].is_boolean() && record[key].get<bool>();
}

void sign_in_with(WelcomeSplash& splash, const QString& email, const QString& password) {
    splash_field(splash, 0)->setText(email);
    splash_field(splash, 1)->setText(password);
    QTest::mouseClick(splash_button(splash, "Sign in"), Qt::LeftButton);
}

// Sends a left-button mouse event to the splash itself at a global position.
void mouse(WelcomeSplash& splash, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = splash.mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&splash, &event);
}

nlohmann::json login_answer(const nlohmann::json& user) {
    return {{"status", 200}, {"body", nlohmann::json{{"token", "tok-1"}, {"user", user}}.dump()}};
}

} // namespace

class TestWelcomeSplash : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceSession> session;

  private slots:
    void initTestCase() { session = std::make_unique<ServiceSession>(); }
    void init() {
        session->start_signed_out();
        std::filesystem::remove(settings::settings_path());
    }

    void shown_until_completed_data() {
        QTest::addColumn<QString>("stored"); // splash_completed as JSON, "" for absent
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << "" << true;
        QTest::newRow("false") << "false" << true;
        QTest::newRow("true") << "true" << false;
    }
    void shown_until_completed() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        if (!stored.isEmpty()) {
            auto record = settings::load_settings();
            record["splash_completed"] = nlohmann::json::parse(stored.toStdString());
            settings::save_settings(record);
        }
        QCOMPARE(onboarding::should_show_splash(), shown);
    }

    // A fresh profile gets the splash 400 ms after start; once it was dismissed, never again.
    void opens_once_per_installation() {
        onboarding::schedule_splash(*qApp);
        QTest::qWait(250);
        QVERIFY(!qApp->property(onboarding::SPLASH_PROPERTY).value<QObject*>());
        QTRY_VERIFY_WITH_TIMEOUT(qApp->property(onboarding::SPLASH_PROPERTY).value<QObject*>(),
                                 2000);
        auto* splash = qobject_cast<WelcomeSplash*>(
            qApp->property(onboarding::SPLASH_PROPERTY).value<QObject*>());
        QVERIFY(splash && splash->isVisible());
        QTest::mouseClick(splash_button(*splash, "Continue without account  →"), Qt::LeftButton);
        QTRY_VERIFY(!qApp->property(onboarding::SPLASH_PROPERTY).value<QObject*>());

        onboarding::schedule_splash(*qApp);
        QTest::qWait(800);
        QVERIFY(!qApp->property(onboarding::SPLASH_PROPERTY).value<QObject*>());
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<WelcomeSplash*>(window));
    }

    void refused_before_any_call_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no at sign") << "user.example.com"
                                    << "pw"
                                    << "Enter a valid email address.";
        QTest::newRow("blank") << "   "
                               << "pw"
                               << "Enter a valid email address.";
        QTest::newRow("no password") << " user@example.com "
                                     << ""
                                     << "Enter your password.";
    }
    void refused_before_any_call() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        WelcomeSplash splash;
        splash.show();
        sign_in_with(splash, email, password);
        QCOMPARE(splash_error(splash)->text(), message);
        QVERIFY(splash_error(splash)->isVisible());
        QTest::qWait(200);
        QVERIFY(session->sent("/api/auth/login").empty());
        QVERIFY(splash.isVisible());
    }

    void wrong_password_then_right_one() {
        QPointer<WelcomeSplash> splash = new WelcomeSplash;
        QSignalSpy finished(splash.data(), &WelcomeSplash::finished_signal);
        splash->show();
        // Enter in either field signs in, as the button does.
        splash_field(*splash, 0)->setText("user@example.com");
        splash_field(*splash, 1)->setText("wrong");
        QTest::keyClick(splash_field(*splash, 0), Qt::Key_Return);
        QTRY_COMPARE(splash_error(*splash)->text(), QString("Incorrect email or password."));
        QCOMPARE(session->sent("/api/auth/login").size(), std::size_t(1));
        QCOMPARE(splash_button(*splash, "Sign in")->isEnabled(), true);
        QVERIFY(splash_field(*splash, 0)->isEnabled());
        QVERIFY(splash_field(*splash, 1)->isEnabled());
        QVERIFY(!stored_flag("splash_completed"));

        sign_in_with(*splash, "user@example.com", "correct horse");
        QTRY_VERIFY(splash_button(*splash, "Signed in ✓"));
        QVERIFY(splash_error(*splash)->isHidden());
        QVERIFY(finished.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!splash, 3000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), QString("signed_in"));
        QVERIFY(stored_flag("splash_completed"));
        QCOMPARE(text(stored()["account_cached_tier"]), QString("free"));
        const auto body = nlohmann::json::parse(
            session->sent("/api/auth/login").at(1)["body"].get<std::string>());
        QCOMPARE(text(body["install_id"]), text(stored()["install_id"]));
    }

    void stores_the_accounts_tier_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("tier");
        QTest::newRow("pro") << R"({"email": "user@example.com", "tier": "pro"})"
                             << "pro";
        QTest::newRow("none given") << R"({"email": "user@example.com"})"
                                    << "free";
    }
    void stores_the_accounts_tier() {
        QFETCH(QString, user);
        QFETCH(QString, tier);
        session->service.script(
            "/api/auth/login",
            nlohmann::json::array({login_answer(nlohmann::json::parse(user.toStdString()))}));
        QPointer<WelcomeSplash> splash = new WelcomeSplash;
        splash->show();
        sign_in_with(*splash, "user@example.com", "correct horse");
        QTRY_VERIFY_WITH_TIMEOUT(!splash, 3000);
        QCOMPARE(text(stored()["account_cached_tier"]), tier);
    }

    // While the service is slow to answer only the sign-in part of the form is locked.
    void busy_while_signing_in() {
        session->service.script("/api/auth/login", nlohmann::json::array({{{"delay_ms", 700}}}));
        WelcomeSplash splash;
        splash.show();
        sign_in_with(splash, "user@example.com", "wrong");
        QPushButton* button = splash_button(splash, "Signing in…");
        QVERIFY(button && !button->isEnabled());
        QVERIFY(!splash_field(splash, 0)->isEnabled());
        QVERIFY(!splash_field(splash, 1)->isEnabled());
        QVERIFY(!splash_button(splash, "Create one free")->isEnabled());
        for (const char* usable :
             {"Forgot password?", "Continue without account  →", "Watch 60-second tutorial", "✕"})
            QVERIFY2(splash_button(splash, usable)->isEnabled(), usable);

        QMetaObject::invokeMethod(splash_field(splash, 1), "returnPressed");
        QTRY_COMPARE(splash_error(splash)->text(), QString("Incorrect email or password."));
        QTest::qWait(300);
        QCOMPARE(session->sent("/api/auth/login").size(), std::size_t(1));
    }

    void unreachable_service() {
        session->service.script("/api/auth/login", nlohmann::json::array({dropped_answer()}));
        WelcomeSplash splash;
        splash.show();
        sign_in_with(splash, "user@example.com", "correct horse");
        QTRY_COMPARE_WITH_TIMEOUT(splash_error(splash)->text(),
                                  QString("Can't reach Glimbrel — check your internet connection."),
                                  5000);
        QVERIFY(splash_button(splash, "Sign in")->isEnabled());
        QVERIFY(!stored_flag("splash_completed"));
    }

    // A refusal whose reason is blank still says that the sign-in failed.
    void refusal_without_a_message() {
        session->service.script("/api/auth/login",
                                nlohmann::json::array({json_answer(400, {{"error", "  "}})}));
        WelcomeSplash splash;
        splash.show();
        sign_in_with(splash, "user@example.com", "correct horse");
        QTRY_COMPARE(splash_error(splash)->text(), QString("Sign-in failed."));
        QVERIFY(splash_error(splash)->isVisible());
        QVERIFY(splash_button(splash, "Sign in")->isEnabled());
    }

    // The service's reason is shown as it is, never as markup.
    void refusal_with_markup() {
        session->service.script(
            "/api/auth/login",
            nlohmann::json::array({json_answer(400, {{"error", "<b>Locked</b> <img src=x>"}})}));
        WelcomeSplash splash;
        splash.show();
        sign_in_with(splash, "user@example.com", "correct horse");
        QTRY_COMPARE(splash_error(splash)->text(), QString("<b>Locked</b> <img src=x>"));
        QVERIFY(!test::reads_markup(splash_error(splash)));
    }

    // The splash goes away while its sign-in still waits for the service: the late answer
    // finds no window and does no harm.
    void sign_in_outlives_the_splash() {
        auto slow = login_answer({{"email", "user@example.com"}, {"tier", "pro"}});
        slow["delay_ms"] = 600;
        session->service.script("/api/auth/login", nlohmann::json::array({slow}));
        QPointer<WelcomeSplash> splash = new WelcomeSplash;
        QSignalSpy finished(splash.data(), &WelcomeSplash::finished_signal);
        splash->show();
        sign_in_with(*splash, "user@example.com", "correct horse");
        QTest::mouseClick(splash_button(*splash, "Continue without account  →"), Qt::LeftButton);
        QTRY_VERIFY(!splash);
        // The sign-in itself goes on and stores what it learnt.
        QTRY_COMPARE_WITH_TIMEOUT(text(stored()["account_cached_tier"]), QString("pro"), 5000);
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), QString("continued"));
        QVERIFY(stored_flag("splash_completed"));
    }

    void ends_without_sign_in_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("state");
        QTest::newRow("Escape") << "escape"
                                << "closed";
        QTest::newRow("close button") << "✕"
                                      << "closed";
        QTest::newRow("continue") << "Continue without account  →"
                                  << "continued";
    }
    void ends_without_sign_in() {
        QFETCH(QString, how);
        QFETCH(QString, state);
        QPointer<WelcomeSplash> splash = onboarding::show_splash();
        QSignalSpy finished(splash.data(), &WelcomeSplash::finished_signal);
        if (how == "escape")
            QTest::keyClick(splash.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(splash_button(*splash, how), Qt::LeftButton);
        QTRY_VERIFY(!splash);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), state);
        QVERIFY(stored_flag("splash_completed"));
    }

    // The splash says that usage statistics are on; its link turns them off for good.
    void statistics_can_be_turned_off() {
        QPointer<WelcomeSplash> splash = onboarding::show_splash();
        auto* line = splash->findChild<QLabel*>("statistics");
        QVERIFY(line);
        QVERIFY(line->text().startsWith("Anonymous usage statistics are on"));
        emit line->linkActivated("off");
        QCOMPARE(line->text(), QString("Anonymous usage statistics are off."));
        const auto record = stored();
        QVERIFY(record.contains("telemetry_enabled") && !record["telemetry_enabled"].get<bool>());
        splash->close();
        QTRY_VERIFY(!splash);
        // Once off, the next splash does not ask again.
        splash = onboarding::show_splash();
        QVERIFY(!splash->findChild<QLabel*>("statistics"));
        splash->close();
        QTRY_VERIFY(!splash);
    }

    // The empty password field must not look like a saved password.
    void password_placeholder_is_words() {
        QPointer<WelcomeSplash> splash = onboarding::show_splash();
        QCOMPARE(splash_field(*splash, 1)->placeholderText(), QString("Your password"));
        splash->close();
        QTRY_VERIFY(!splash);
    }

    void create_account_keeps_the_splash_open() {
        UrlCatcher browser({"http", "https"});
        QPointer<WelcomeSplash> splash = onboarding::show_splash();
        QSignalSpy finished(splash.data(), &WelcomeSplash::finished_signal);
        QTest::mouseClick(splash_button(*splash, "Create one free"), Qt::LeftButton);
        QTest::mouseClick(splash_button(*splash, "Forgot password?"), Qt::LeftButton);
        QCOMPARE(browser.opened.size(), 2);
        QCOMPARE(browser.opened[0].toString(),
                 QString::fromStdString(session->service.base_url()) + "/signup?from=app");
        QCOMPARE(browser.opened[1].path(), QString("/forgot-password"));
        QVERIFY(splash && splash->isVisible());
        QVERIFY(!stored_flag("splash_completed"));

        QTest::mouseClick(splash_button(*splash, "Continue without account  →"), Qt::LeftButton);
        QTRY_VERIFY(!splash);
        QCOMPARE(finished[0][0].toString(), QString("continued"));
    }

    void tutorial_runs_over_the_splash() {
        WelcomeSplash splash;
        splash.show();
        QWidget* tutorial_parent = nullptr;
        QTimer::singleShot(100, [&tutorial_parent] {
            auto* tutorial =
                qobject_cast<onboarding::TutorialWindow*>(QApplication::activeModalWidget());
            if (!tutorial)
                return;
            tutorial_parent = tutorial->parentWidget();
            tutorial->close();
        });
        QTest::mouseClick(splash_button(splash, "Watch 60-second tutorial"), Qt::LeftButton);
        QCOMPARE(tutorial_parent, &splash);
        QVERIFY(splash.isVisible());
        QVERIFY(!stored_flag("splash_completed"));
        QVERIFY(!stored_flag("tutorial_completed"));
    }

    void logo_data() {
        QTest::addColumn<QString>("file"); // "svg", "missing" or "broken"
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QSize>("size");
        QTest::newRow("shipped logo") << "svg" << true << QSize(200, 36);
        QTest::newRow("missing") << "missing" << false << QSize(210, 36);
        QTest::newRow("not an SVG") << "broken" << false << QSize(210, 36);
    }
    void logo() {
        QFETCH(QString, file);
        QFETCH(bool, svg);
        QFETCH(QSize, size);
        QString path = onboarding::find_logo_file();
        QVERIFY(!path.isEmpty());
        if (file != "svg") {
            path =
                QString::fromStdString((test::scratch_dir("logo") / "glimbrel-logo.svg").string());
            if (file == "broken") {
                QFile broken(path);
                QVERIFY(broken.open(QIODevice::WriteOnly));
                broken.write("<svg this is not");
            }
        }
        onboarding::SvgLogo logo(36, path);
        QCOMPARE(logo.drawing_svg(), svg);
        QCOMPARE(logo.size(), size);
        // Both forms paint the word in the bright text colour.
        const QImage picture = logo.grab().toImage();
        int bright = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                bright += qGray(picture.pixel(x, y)) > 220;
        QVERIFY2(bright > 80, qPrintable(QString::number(bright)));
    }

    // The primary screen of this test starts left of and above the origin.
    void centred_in_the_available_area() {
        WelcomeSplash splash;
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(),
                 QRect(-1280, -201, 1280, 720));
        QCOMPARE(splash.size(), QSize(520, 670));
        QCOMPARE(splash.pos(), QPoint(-1280 + 380, -201 + 25));
    }

    void dragged_by_its_card() {
        WelcomeSplash splash;
        splash.show();
        const QPoint start = splash.pos();
        const QPoint grip = splash.mapToGlobal(QPoint(300, 150));
        mouse(splash, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        mouse(splash, QEvent::MouseMove, grip + QPoint(40, 30), Qt::LeftButton);
        QCOMPARE(splash.pos(), start + QPoint(40, 30));
        mouse(splash, QEvent::MouseMove, grip + QPoint(-10, 5), Qt::LeftButton);
        QCOMPARE(splash.pos(), start + QPoint(-10, 5));
        mouse(splash, QEvent::MouseButtonRelease, grip + QPoint(-10, 5), Qt::NoButton);
        mouse(splash, QEvent::MouseMove, grip + QPoint(100, 100), Qt::NoButton);
        QCOMPARE(splash.pos(), start + QPoint(-10, 5));
    }
};

QTEST_MAIN(TestWelcomeSplash)
#include "test_welcome_splash.moc"
