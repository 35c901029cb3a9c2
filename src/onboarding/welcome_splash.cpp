/*
 * Shows a frameless, non-modal sign-in window that ends in one of three ways: signed in, continued
 * without an account, or closed. The constructor builds the card, connects its widgets and centres
 * the window, and resizeEvent hands the card's rounded outline to _surface. A sign-in leaves
 * through _on_sign_in() for a background thread and comes back on the GUI thread, while _busy
 * blocks a second try. The three endings meet in _finish(), which emits finished_signal once with
 * _state and closes the window, and closing deletes it.
 */
#include "onboarding/welcome_splash.h"

#include "core/logging.h"
#include "onboarding/banner_callout.h"
#include "onboarding/fonts.h"
#include "onboarding/input_field.h"
#include "onboarding/seen_flags.h"
#include "onboarding/service_pages.h"
#include "onboarding/splash_palette.h"
#include "onboarding/splash_sign_in.h"
#include "onboarding/svg_logo.h"
#include "onboarding/tutorial_window.h"
#include "widgets/app_icon.h"
#include "widgets/running_controller.h"
#include "widgets/type_scale.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace glimbrel::onboarding {
namespace {

// The window's size includes the shadow margin, so the card itself is 496 by 646.
constexpr int WIDTH = 520;
constexpr int HEIGHT = 670;
// Room around the card for its shadow.
constexpr int SHADOW_MARGIN = 12;
// The style sheet repeats this radius as 14px. The two have to match, or the outline given to
// _surface departs from the painted corners.
constexpr int CARD_RADIUS = 14;

const QString STATISTICS_ON = QString("Anonymous usage statistics are on · <a href=\"off\" "
                                      "style=\"color: %1; text-decoration: none;\">Turn off</a>")
                                  .arg(COLOR_ACCENT.name());

// Rules are matched by the object names passed to label() and button(), so renaming a widget in
// one place silently drops its style. The first arg() call fills %1 to %9 together, and the second
// fills the lowest marker left, %10.
QString style_sheet() {
    return QString("#splashCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
                   "QLabel { background: transparent; }"
                   "#heading { color: %3; } #subLine { color: %4; }"
                   "#fieldLabel, #askAccount { color: %5; } #error { color: %6; }"
                   "#hairline { background: %7; border: none; }"
                   "#closeButton { background: transparent; border: none; color: %8; }"
                   "#closeButton:hover { color: %3; }"
                   "#primaryButton { background: %9; color: #141414; border: none;"
                   " border-radius: 6px; padding: 0px 22px; }"
                   "#primaryButton:hover { background: %10; }"
                   "#primaryButton:disabled { background: #3B3C41; color: #7A7C85; }"
                   "#faintButton { background: transparent; border: none; color: %8;"
                   " padding: 4px 8px; }"
                   "#faintButton:hover { color: %5; }"
                   "#signUpButton { background: transparent; border: none; padding: 0px;"
                   " color: %9; }"
                   "#signUpButton:hover { color: %10; }"
                   "#continueButton { background: transparent; border: none; color: %4;"
                   " padding: 6px; }"
                   "#continueButton:hover { color: %3; }"
                   "#statistics { color: %5; }")
        .arg(COLOR_CARD.name(), COLOR_CARD_EDGE.name(), COLOR_TEXT_HI.name(), COLOR_TEXT.name(),
             COLOR_TEXT_MUTE.name(), COLOR_ERROR.name(), COLOR_HAIR.name(), COLOR_TEXT_FAINT.name(),
             COLOR_ACCENT.name())
        .arg(COLOR_ACCENT_HI.name());
}

QLabel* label(const QString& text, const char* name, const QFont& font) {
    auto* l = new QLabel(text);
    // Keeps characters such as < in a message from being read as markup. The statistics line
    // switches to rich text afterwards for its link.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(name);
    l->setFont(font);
    return l;
}

QPushButton* button(const QString& text, const char* name, const QFont& font) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFont(font);
    b->setCursor(Qt::PointingHandCursor);
    // Buttons in a dialog are auto-default unless told otherwise, and Return in a field would then
    // press one of them. Sign-in on Return comes from the fields' returnPressed instead.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* centred(std::initializer_list<QWidget*> widgets, int spacing = 0) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addStretch();
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

bool should_show_splash() {
    return !flag_set("splash_completed");
}

WelcomeSplash::WelcomeSplash(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), _surface(this) {
    setWindowTitle("Welcome to Glimbrel");
    setWindowIcon(widgets::get_app_icon());
    setModal(false);
    // Nothing waits for this non-modal window or deletes it, so it frees itself when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WIDTH, HEIGHT);
    setStyleSheet(style_sheet());
    // Without translucency the pixels just inside the masked outline show the window's own
    // background: the card's edge colour blends them into the border.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, COLOR_CARD_EDGE);
    setPalette(palette);
    _build();
    _centre_on_primary_screen();
}

void WelcomeSplash::_build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(SHADOW_MARGIN, SHADOW_MARGIN, SHADOW_MARGIN, SHADOW_MARGIN);
    _card = _build_card();
    outer->addWidget(_card);
    // The shadow falls on the margin around the card and needs see-through pixels there.
    if (_surface.translucent()) {
        auto* shadow = new QGraphicsDropShadowEffect(_card);
        shadow->setBlurRadius(48);
        shadow->setOffset(0, 8);
        shadow->setColor(QColor(0, 0, 0, 140));
        _card->setGraphicsEffect(shadow);
    }
}

QWidget* WelcomeSplash::_build_card() {
    auto* card = new QFrame;
    card->setObjectName("splashCard");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(44, 36, 44, 28);
    column->setSpacing(0);

    auto* close = button("✕", "closeButton", pixel_font(UI_FACE, 14));
    close->setFixedSize(24, 24);
    // The close button takes the same way out as the Escape key, through the overridden reject().
    connect(close, &QPushButton::clicked, this, &WelcomeSplash::reject);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(close);
    column->addLayout(top);

    column->addSpacing(4);
    column->addWidget(new SvgLogo(36), 0, Qt::AlignLeft);

    column->addSpacing(26);
    column->addWidget(label("Welcome to Glimbrel.", "heading", widgets::window_heading_font()));
    QLabel* sub_line = label("Sign in to sync your captures across devices — or continue offline.",
                             "subLine", point_font(UI_FACE, 11));
    sub_line->setWordWrap(true);
    column->addWidget(sub_line);

    column->addSpacing(22);
    column->addWidget(new BannerCallout("500 free Glimbrel Cloud uploads",
                                        "Free forever with a Glimbrel account. No credit card."));

    const QFont field_label_font = point_font(UI_FACE, 9, QFont::DemiBold);
    column->addSpacing(20);
    QLabel* email_label = label("Email", "fieldLabel", field_label_font);
    column->addWidget(email_label);
    column->addSpacing(6);
    _email = new InputField("you@example.com");
    email_label->setBuddy(_email);
    column->addWidget(_email);

    column->addSpacing(14);
    auto* password_row = new QHBoxLayout;
    QLabel* password_label = label("Password", "fieldLabel", field_label_font);
    password_row->addWidget(password_label);
    password_row->addStretch();
    auto* forgot = button("Forgot password?", "faintButton", pixel_font(UI_FACE, 11));
    connect(forgot, &QPushButton::clicked, this, [] { open_service_page("/forgot-password"); });
    password_row->addWidget(forgot);
    column->addLayout(password_row);
    column->addSpacing(6);
    // A row of dots would look like a saved password.
    _password = new InputField("Your password", true);
    password_label->setBuddy(_password);
    column->addWidget(_password);

    column->addSpacing(8);
    // Hidden while there is nothing to say, so it takes no room. When it appears, the stretch
    // above the hairline gives way, as the window's height is fixed.
    _error = label({}, "error", point_font(UI_FACE, 10));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);

    column->addSpacing(12);
    QFont primary_font = pixel_font(UI_FACE, 12, QFont::Bold);
    primary_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    _sign_in = button("Sign in", "primaryButton", primary_font);
    _sign_in->setFixedHeight(42);
    column->addWidget(_sign_in);

    column->addSpacing(10);
    _sign_up = button("Create one free", "signUpButton", pixel_font(UI_FACE, 10, QFont::DemiBold));
    connect(_sign_up, &QPushButton::clicked, this, [] { open_service_page("/signup?from=app"); });
    column->addLayout(centred(
        {label("Don't have an account?", "askAccount", point_font(UI_FACE, 10)), _sign_up}, 6));

    // The line about usage statistics takes its room from the gaps below the hairline.
    const bool statistics_on = flag_set("telemetry_enabled", true);
    column->addStretch();
    auto* hairline = new QFrame;
    hairline->setObjectName("hairline");
    hairline->setFixedHeight(1);
    column->addWidget(hairline);

    // With the statistics line shown, this gap and the one before the tutorial button shrink from
    // 14 and 6 to 8 and 0, which frees 12 pixels.
    column->addSpacing(statistics_on ? 8 : 14);
    auto* go_on = button("Continue without account  →", "continueButton",
                         pixel_font(UI_FACE, 11, QFont::Medium));
    connect(go_on, &QPushButton::clicked, this, &WelcomeSplash::_on_continue);
    column->addLayout(centred({go_on}));

    column->addSpacing(statistics_on ? 0 : 6);
    auto* tutorial = button("Watch 60-second tutorial", "faintButton", pixel_font(UI_FACE, 11));
    connect(tutorial, &QPushButton::clicked, this, &WelcomeSplash::_watch_tutorial);
    column->addLayout(centred({tutorial}));

    if (statistics_on) {
        _statistics = label(STATISTICS_ON, "statistics", pixel_font(UI_FACE, 11));
        _statistics->setTextFormat(Qt::RichText);
        _statistics->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
        _statistics->setAlignment(Qt::AlignCenter);
        // The link's "off" target is not a page: the label only reports the click. The choice is
        // stored and also passed to the running controller, and the new text has no link, so it
        // cannot be clicked twice.
        connect(_statistics, &QLabel::linkActivated, this, [this] {
            set_flag("telemetry_enabled", false);
            widgets::ask_controller("set_usage_statistics", Q_ARG(bool, false));
            _statistics->setText("Anonymous usage statistics are off.");
        });
        column->addWidget(_statistics);
    }

    connect(_sign_in, &QPushButton::clicked, this, &WelcomeSplash::_on_sign_in);
    connect(_email, &QLineEdit::returnPressed, this, &WelcomeSplash::_on_sign_in);
    connect(_password, &QLineEdit::returnPressed, this, &WelcomeSplash::_on_sign_in);
    _email->setFocus();
    return card;
}

void WelcomeSplash::_centre_on_primary_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - WIDTH) / 2, area.top() + (area.height() - HEIGHT) / 2);
}

// Although the size is fixed, Qt sends a resize event when the window is first shown, and that
// delivers the outline: a 496 by 646 rectangle at (12, 12) with rounded corners.
void WelcomeSplash::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(
        QRectF(rect().adjusted(SHADOW_MARGIN, SHADOW_MARGIN, -SHADOW_MARGIN, -SHADOW_MARGIN)),
        CARD_RADIUS, CARD_RADIUS);
    _surface.set_outline(outline);
}

void WelcomeSplash::_on_sign_in() {
    // _busy alone is not enough: after a success the fields and the button are enabled again until
    // _finish() runs, and Return would start a second sign-in.
    if (_busy || _state == "signed_in")
        return;
    const QString email = _email->text().trimmed();
    // Taken as typed, unlike the email, because spaces may belong to a password.
    const QString password = _password->text();
    if (email.isEmpty() || !email.contains('@'))
        return _show_error("Enter a valid email address.");
    if (password.isEmpty())
        return _show_error("Enter your password.");

    _error->clear();
    _error->hide();
    _set_busy(true, "Signing in…");
    // The window is also the receiver, which is what lets the callback capture `this`: if the user
    // closes the splash during the sign-in, the outcome is dropped and the callback does not run.
    start_sign_in(email, password, this, [this](const SignInOutcome& outcome) {
        if (outcome.signed_in) {
            _state = "signed_in";
            _set_busy(false, "Signed in ✓");
            // Leaves "Signed in ✓" on the button for a moment before the window closes. The timer
            // is tied to the window and does not fire once that is deleted.
            QTimer::singleShot(650, this, &WelcomeSplash::_finish);
        } else {
            _set_busy(false, "Sign in");
            _show_error(outcome.error);
        }
    });
}

// The close, continue and tutorial buttons are left enabled, so the user can leave while a sign-in
// is still running.
void WelcomeSplash::_set_busy(bool busy, const QString& button_text) {
    _busy = busy;
    _sign_in->setText(button_text);
    _sign_in->setEnabled(!busy);
    _email->setEnabled(!busy);
    _password->setEnabled(!busy);
    _sign_up->setEnabled(!busy);
}

void WelcomeSplash::_show_error(const QString& message) {
    _error->setText(message);
    _error->show();
}

void WelcomeSplash::_on_continue() {
    _end_without_sign_in("continued");
}

// Replaces QDialog's plain rejection, so that Escape and the close button also store the flag and
// emit finished_signal.
void WelcomeSplash::reject() {
    _end_without_sign_in("closed");
}

// Stores splash_completed itself, because only a successful sign-in has it stored by
// start_sign_in().
void WelcomeSplash::_end_without_sign_in(const QString& state) {
    if (_finished)
        return;
    // A flag that cannot be saved must not keep the window open; the failure is logged and the
    // splash closes all the same.
    try {
        set_flag("splash_completed");
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("splash_completed not saved: {}", log::describe(e));
    }
    // Set before _finish(), which sends it along with the signal.
    _state = state;
    _finish();
}

void WelcomeSplash::_watch_tutorial() {
    // Blocks until the tutorial closes; the splash stays open beneath it.
    watch_tutorial(this);
}

void WelcomeSplash::_finish() {
    if (_finished)
        return;
    // Set before the signal goes out, so a handler that closes the splash meets the guard above
    // and causes no second signal.
    _finished = true;
    // An exception from a directly connected handler is caught here, as it would otherwise skip
    // the closing below.
    try {
        emit finished_signal(_state);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("splash finished handler failed: {}", log::describe(e));
    }
    // Hides the window and, through WA_DeleteOnClose, has it deleted, so pointers to it must not
    // be used after this.
    QDialog::accept();
}

// A frameless window has no title bar, so it is dragged by its own surface. The offset runs from
// the window's corner to the pointer: a press at (500, 300) on a window at (400, 200) stores (100,
// 100), and moving the pointer to (530, 310) puts the window at (430, 210).
void WelcomeSplash::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _drag_offset = event->globalPosition().toPoint() - pos();
    QDialog::mousePressEvent(event);
}

void WelcomeSplash::mouseMoveEvent(QMouseEvent* event) {
    // A press that a button or field takes for itself does not reach the window, so the offset can
    // be empty here and has to be tested before use.
    if (_drag_offset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *_drag_offset);
    QDialog::mouseMoveEvent(event);
}

void WelcomeSplash::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _drag_offset.reset();
    QDialog::mouseReleaseEvent(event);
}

// The caller must not delete the result or keep it unwatched: the splash frees itself on closing,
// which open_splash() follows through the destroyed signal.
WelcomeSplash* show_splash(QWidget* parent) {
    auto* splash = new WelcomeSplash(parent);
    splash->show();
    splash->raise();
    splash->activateWindow();
    return splash;
}

} // namespace glimbrel::onboarding
