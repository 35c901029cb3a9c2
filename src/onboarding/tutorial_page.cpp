/*
 * Supplies the tutorial's wording and lays out a single page from it. tutorial_pages() returns the
 * contents with the hotkeys already inserted, and the window builds one TutorialPage from each
 * entry, using the entry's index as page id. The constructor stacks illustration, heading,
 * subtitle and cards in one column; the id is handed to the illustration and decides the kind of
 * card. Afterwards resizeEvent shares out the height by fixing the illustration's height from what
 * the other widgets need at least.
 */
#include "onboarding/tutorial_page.h"

#include "onboarding/fonts.h"
#include "onboarding/page_illustration.h"
#include "onboarding/tutorial_cards.h"
#include "onboarding/tutorial_palette.h"
#include "widgets/type_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace glimbrel::onboarding {

// An entry's position is its page id, so the hotkey page has to stay at index CAPTURE_PAGE. The
// window takes its last page from NUM_PAGES and not from this list's length, so a page added or
// removed here means changing that constant too.
QList<TutorialPageContent> tutorial_pages(const QString& region, const QString& fullscreen,
                                          const QString& upload) {
    // A leading {} leaves a card's symbol empty because a drawn icon takes its place. An entry
    // without a fifth value keeps CardIcon::None, and then the symbol itself is painted, as with
    // "Shift" and "Ctrl".
    return {
        {"Welcome to Glimbrel",
         "The fastest way to capture, annotate, and share your screen.",
         {{{},
           "Instant Capture",
           "Three hotkeys for region, fullscreen, and quick upload captures.",
           ACCENT,
           CardIcon::Crosshair},
          {{},
           "Powerful Annotations",
           "Arrows, shapes, text, blur, numbering — everything you need.",
           WARM_ORANGE,
           CardIcon::Pencil},
          {{},
           "One-Click Share",
           "Upload and get a shareable link copied to your clipboard.",
           SUCCESS_GREEN,
           CardIcon::ArrowUp}}},
        {"Three Ways to Capture",
         "Use global hotkeys to capture from any application, anytime.",
         {{region, "Region Capture", "Select any area of your screen to capture", ACCENT},
          {fullscreen, "Full Screen", "Capture your entire screen instantly", SUCCESS_GREEN},
          {upload, "Quick Upload", "Capture a region and upload in one step", WARM_ORANGE}}},
        {"Annotation Toolkit",
         "Everything you need to communicate visually. Each tool has a keyboard shortcut.",
         {{{},
           "Shapes & Lines",
           "Arrow (A), Line (L), Rectangle (R), Ellipse (E) — draw precise annotations.",
           ACCENT,
           CardIcon::ArrowUpRight},
          {{},
           "Drawing & Text",
           "Pen (P), Highlighter (M), Text (T), Bold (Shift+T) — mark up anything.",
           WARM_ORANGE,
           CardIcon::Writing},
          {{},
           "Effects & More",
           "Blur (B) to hide sensitive info, Crop (C), Numbering (N) for callouts.",
           PINK,
           CardIcon::Framed}}},
        {"Pro Tips",
         "Power features that save time and produce better results.",
         {{"Shift", "Constrain Drawing",
           "Hold Shift for straight lines, perfect squares, and circles.", ACCENT},
          {"Ctrl", "Filled Shapes", "Hold Ctrl while drawing rectangles or ellipses to fill them.",
           SUCCESS_GREEN},
          {{},
           "Select & Edit",
           "Click to select, drag to move, double-click text to edit. Arrow keys nudge.",
           WARM_ORANGE,
           CardIcon::UpDown}}},
        {"Upload & Share",
         "Share screenshots instantly with one click.",
         {{{},
           "Glimbrel Cloud",
           "Built-in cloud hosting — works out of the box, no setup needed.",
           ACCENT,
           CardIcon::Cloud},
          {{},
           "Custom Servers",
           "Add your own SFTP, FTP, S3/R2, or HTTP upload servers.",
           TEXT_SECONDARY,
           CardIcon::Gear},
          {{},
           "Auto-Copy URL",
           "Upload URL is automatically copied to your clipboard.",
           SUCCESS_GREEN,
           CardIcon::Copy}}},
        {"You're All Set!",
         "Start capturing with " + region + ". Glimbrel runs quietly in your system tray.",
         {{{},
           "Customize Hotkeys",
           "Change keyboard shortcuts in Preferences to match your workflow.",
           ACCENT,
           CardIcon::Gear},
          {{},
           "Hamburger Menu",
           "Find Upload Settings, Preferences, and this tutorial in the toolbar menu.",
           TEXT_SECONDARY,
           CardIcon::Menu},
          {{},
           "Always Ready",
           "Glimbrel stays in your system tray — capture anytime with hotkeys.",
           WARM_ORANGE,
           CardIcon::Bolt}}},
    };
}

TutorialPage::TutorialPage(int page_id, const QString& title, const QString& subtitle,
                           const QList<TutorialCard>& cards, const QString& region_hotkey,
                           QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 10, 40, 10);
    column->setSpacing(0);
    // Made without a parent, like the labels below: adding them to the column makes this page
    // their parent and so their owner.
    _illustration = new PageIllustration(page_id, region_hotkey);
    column->addWidget(_illustration);

    column->addSpacing(16);
    auto* heading = new QLabel(title);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(widgets::window_heading_font());
    heading->setStyleSheet("color: white; background: transparent;");
    column->addWidget(heading);

    column->addSpacing(6);
    auto* sub = new QLabel(subtitle);
    sub->setAlignment(Qt::AlignCenter);
    // Wrapping makes the subtitle's height depend on the page's width, which is why resizeEvent
    // and the window ask the layout for heights at a given width.
    sub->setWordWrap(true);
    sub->setFont(point_font(UI_FACE, 12));
    sub->setStyleSheet("color: #aaaabc; background: transparent;");
    column->addWidget(sub);

    column->addSpacing(18);
    auto* card_column = new QVBoxLayout;
    card_column->setContentsMargins(20, 0, 20, 0);
    card_column->setSpacing(8);
    for (const TutorialCard& card : cards) {
        // On the capture page the symbol is a configured hotkey of varying length, which the
        // badge's cap widens to hold. The card's icon field is not used there.
        if (page_id == CAPTURE_PAGE)
            card_column->addWidget(
                new HotkeyBadge(card.symbol, card.title, card.text, card.accent));
        else
            card_column->addWidget(
                new FeatureCard(card.icon, card.symbol, card.title, card.text, card.accent));
    }
    // The cards joined card_column while it belonged to no widget; this call makes the page their
    // parent.
    column->addLayout(card_column);
    // Surplus height collects here, below the cards, instead of spreading the content apart.
    column->addStretch();
}

void TutorialPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Where the page is short, the cards give up their empty lower part before the picture
    // gets smaller.
    const int others =
        layout()->totalMinimumHeightForWidth(width()) - _illustration->minimumHeight();
    // The height left after the others' minimum goes to the picture: a page 600 high whose other
    // parts need 400 gives it 200, within the two limits. setFixedHeight also changes the
    // picture's minimum, which counts in the layout's minimum; subtracting the current one above
    // cancels that, so repeated resizes at one size give the same result.
    _illustration->setFixedHeight(std::clamp(height() - others, PageIllustration::LEAST_HEIGHT,
                                             PageIllustration::DESIGN_HEIGHT));
}

} // namespace glimbrel::onboarding
