/*
 * Runs the tutorial as a modal dialog that keeps its pages alive and slides from one to the next.
 * The constructor reads the hotkeys from the settings, builds the pages as children of _page_area
 * outside any layout, and fixes the window's size from what the pages need. Buttons and keys both
 * lead to _next(), _back() or _finish(). _current is the page shown or being slid to, and _sliding
 * holds off further moves and re-placing until the animation ends.
 */
#include "onboarding/tutorial_window.h"

#include "core/logging.h"
#include "core/settings.h"
#include "hotkeys/hotkey_ids.h"
#include "hotkeys/hotkey_settings.h"
#include "onboarding/fonts.h"
#include "onboarding/page_dots.h"
#include "onboarding/seen_flags.h"
#include "onboarding/service_pages.h"
#include "onboarding/tutorial_page.h"
#include "onboarding/tutorial_palette.h"
#include "widgets/app_icon.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace glimbrel::onboarding {
namespace {

constexpr int SLIDE_MS = 350;

constexpr const char* SKIP_STYLE =
    "QPushButton { background: transparent; color: #888; border: none; padding: 6px 14px; }"
    "QPushButton:hover { color: #bbb; }";
constexpr const char* BACK_STYLE =
    "QPushButton { background: #333340; color: #aaa; border: none; border-radius: 6px;"
    " padding: 10px 28px; }"
    "QPushButton:hover { background: #404050; }";
constexpr const char* NEXT_STYLE =
    "QPushButton { background: #0078d4; color: white; border: none; border-radius: 6px;"
    " padding: 10px 28px; }"
    "QPushButton:hover { background: #2896f0; }";

QPushButton* nav_button(const QString& text, const char* style, int width, int pixels, int weight) {
    auto* b = new QPushButton(text);
    b->setStyleSheet(style);
    b->setFont(pixel_font(UI_FACE, pixels, weight));
    b->setCursor(Qt::PointingHandCursor);
    // With no auto-default and no focus, the buttons leave Return, Space and the arrow keys to the
    // window's keyPressEvent.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // A width of 0 leaves the button its natural size, as for "Skip".
    if (width > 0)
        b->setFixedSize(width, 40);
    return b;
}

} // namespace

bool should_show_tutorial() {
    return !flag_set("tutorial_completed");
}

// exec() blocks in a nested event loop until the dialog closes. Of the window's own code only
// _finish() accepts, so the close button gives false.
bool show_tutorial(QWidget* parent) {
    TutorialWindow window(parent);
    return window.exec() == QDialog::Accepted;
}

void watch_tutorial(QWidget* parent) {
    try {
        // The splash calls this from a button's slot, and Qt does not support exceptions that
        // leave a slot, so a failure has to end here.
        show_tutorial(parent);
    } catch (const std::exception& e) {
        log::get("glimbrel")->warn("tutorial not shown: {}", log::describe(e));
        open_service_page("/help/how-to-take-screenshots");
    }
}

TutorialWindow::TutorialWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Welcome to Glimbrel");
    setWindowIcon(widgets::get_app_icon());
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BG_DARK);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 0);
    top->addStretch();
    _skip = nav_button("Skip", SKIP_STYLE, 0, 12, QFont::Normal);
    connect(_skip, &QPushButton::clicked, this, &TutorialWindow::_finish);
    top->addWidget(_skip);
    column->addLayout(top);

    _page_area = new QWidget;
    column->addWidget(_page_area, 1);
    const settings::Record record = settings::load_settings();
    const QString region = hotkeys::configured_combination(record, hotkeys::HOTKEY_REGION);
    const auto contents =
        tutorial_pages(region, hotkeys::configured_combination(record, hotkeys::HOTKEY_FULLSCREEN),
                       hotkeys::configured_combination(record, hotkeys::HOTKEY_UPLOAD_REGION));
    for (int i = 0; i < contents.size(); ++i) {
        const TutorialPageContent& content = contents[i];
        // The page area has no layout: _place_pages() and the slide set the pages' geometry
        // themselves, and a layout would pull them back.
        auto* page =
            new TutorialPage(i, content.title, content.subtitle, content.cards, region, _page_area);
        page->setVisible(i == 0);
        _pages << page;
    }

    // The order counts: _update_navigation() uses the dots and buttons made here, and
    // _fit_to_screen() measures the finished layout.
    column->addWidget(_build_bottom());
    _update_navigation();
    _fit_to_screen();
}

void TutorialWindow::_fit_to_screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int width = std::min(static_cast<int>(area.width() * 0.52), 680);
    // Taller than the usual share of a small screen where the pages want it (up to 90 % of
    // it, and 760), and never shorter than they need; cards and pictures give up the rest.
    int least_page = 0;
    int wanted_page = 0;
    for (TutorialPage* page : _pages) {
        // Applies the final fonts and styles before the first show, so that the heights measured
        // next are the real ones.
        page->ensurePolished();
        least_page = std::max(least_page, page->layout()->totalMinimumHeightForWidth(width));
        wanted_page = std::max(wanted_page, page->layout()->totalHeightForWidth(width));
    }
    _page_area->setMinimumHeight(least_page);
    const int least = layout()->totalMinimumSize().height();
    // `least` is the window's height with the neediest page at its minimum. Exchanging that page's
    // share for wanted_page gives the height at which no page is squeezed.
    const int wanted = least - least_page + wanted_page;
    const int usual = std::min(static_cast<int>(area.height() * 0.80), 760);
    // With 800 available, `usual` is 640; a wanted height of 700 is below the 720 limit and wins.
    // With 600 available, `usual` is 480 and the wanted 700 is cut to 540, but a `least` of 560
    // raises it to 560.
    const int height = std::max(
        std::min(std::max(usual, std::min(wanted, static_cast<int>(area.height() * 0.90))), 760),
        least);
    // The screen has the last word, even over `least`.
    const QSize size(width, std::min(height, area.height()));
    setFixedSize(size);
    move(area.left() + (area.width() - size.width()) / 2,
         area.top() + (area.height() - size.height()) / 2);
}

QWidget* TutorialWindow::_build_bottom() {
    auto* bottom = new QWidget;
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(24, 0, 24, 20);
    column->setSpacing(12);
    _dots = new PageDots(NUM_PAGES);
    column->addWidget(_dots);

    auto* row = new QHBoxLayout;
    _back_button = nav_button("Back", BACK_STYLE, 100, 13, QFont::Bold);
    _back_button->hide();
    connect(_back_button, &QPushButton::clicked, this, &TutorialWindow::_back);
    _next_button = nav_button("Next", NEXT_STYLE, 140, 13, QFont::Bold);
    connect(_next_button, &QPushButton::clicked, this, &TutorialWindow::_next);
    row->addWidget(_back_button);
    row->addStretch();
    row->addWidget(_next_button);
    column->addLayout(row);
    return bottom;
}

// Parks the other pages at full size just right of the visible area, so they are laid out before
// they slide in. Callers check _sliding first, because placing pages during a slide would fight
// the animation.
void TutorialWindow::_place_pages() {
    const QSize size = _page_area->size();
    for (int i = 0; i < _pages.size(); ++i)
        _pages[i]->setGeometry(i == _current ? 0 : size.width(), 0, size.width(), size.height());
}

void TutorialWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!_sliding)
        _place_pages();
}

void TutorialWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Queued, so that the layout has given the page area its final size.
    QTimer::singleShot(0, this, [this] {
        if (!_sliding)
            _place_pages();
    });
}

void TutorialWindow::_update_navigation() {
    const bool last = _current == NUM_PAGES - 1;
    _dots->set_current(_current);
    _back_button->setVisible(_current > 0);
    _next_button->setText(last ? "Get Started" : "Next");
    _next_button->setFixedWidth(last ? 160 : 140);
    _skip->setVisible(!last);
}

void TutorialWindow::_next() {
    if (_sliding)
        return;
    if (_current == NUM_PAGES - 1)
        return _finish();
    _slide_to(_current + 1, +1);
}

void TutorialWindow::_back() {
    if (_sliding || _current == 0)
        return;
    _slide_to(_current - 1, -1);
}

// A direction of +1 brings the new page in from the right, -1 from the left. Going forward in an
// area 680 wide, the old page moves from 0 to -680 and the new one from 680 to 0; going back, the
// old page moves to 680 and the new one starts at -680.
void TutorialWindow::_slide_to(int page, int direction) {
    if (page == _current || _sliding || page < 0 || page >= _pages.size())
        return;
    _sliding = true;
    const int w = _page_area->width();
    const int h = _page_area->height();
    TutorialPage* old_page = _pages[_current];
    TutorialPage* new_page = _pages[page];
    // Placed at its starting edge before it is shown, since a page visited earlier may be parked
    // on the other side.
    new_page->setGeometry(direction * w, 0, w, h);
    new_page->show();
    new_page->raise();

    auto* group = new QParallelAnimationGroup(this);
    const auto animate = [&](QWidget* widget, int from_x, int to_x) {
        auto* animation = new QPropertyAnimation(widget, "geometry");
        animation->setDuration(SLIDE_MS);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setStartValue(QRect(from_x, 0, w, h));
        animation->setEndValue(QRect(to_x, 0, w, h));
        group->addAnimation(animation);
    };
    animate(old_page, 0, -direction * w);
    animate(new_page, direction * w, 0);
    // The old page has to stay visible while it moves out, so it is hidden only now, when the next
    // move is allowed again.
    connect(group, &QAbstractAnimation::finished, this, [this, old_page] {
        old_page->hide();
        _sliding = false;
    });

    // Changed before the animation starts, so dots and buttons already show the target page while
    // it slides in.
    _current = page;
    _update_navigation();
    // The group owns its animations, so deleting it when it stops frees them too.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TutorialWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return _next();
    case Qt::Key_Left:
        return _back();
    // Escape counts as skipping, where QDialog's own handling would reject the dialog without
    // storing the flag. It also works during a slide.
    case Qt::Key_Escape:
        return _finish();
    default:
        QDialog::keyPressEvent(event);
    }
}

void TutorialWindow::_finish() {
    set_flag("tutorial_completed");
    accept();
}

} // namespace glimbrel::onboarding
