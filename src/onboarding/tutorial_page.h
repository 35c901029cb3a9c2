// One tutorial page: its illustration, title, subtitle and three cards.
#pragma once

#include "onboarding/card_icons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace glimbrel::onboarding {

// A card's key text (shown when it has no drawn icon, and on the capture page), title, text,
// accent and drawn icon.
struct TutorialCard {
    QString symbol;
    QString title;
    QString text;
    QColor accent;
    CardIcon icon = CardIcon::None;
};

struct TutorialPageContent {
    QString title;
    QString subtitle;
    QList<TutorialCard> cards;
};

// The six pages, with the three capture hotkeys in force.
QList<TutorialPageContent> tutorial_pages(const QString& region, const QString& fullscreen,
                                          const QString& upload);

// The page whose cards are hotkey badges rather than feature cards.
inline constexpr int CAPTURE_PAGE = 1;

class PageIllustration;

class TutorialPage : public QWidget {
    Q_OBJECT

  public:
    TutorialPage(int page_id, const QString& title, const QString& subtitle,
                 const QList<TutorialCard>& cards, const QString& region_hotkey = "Ctrl+Alt+5",
                 QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    PageIllustration* _illustration = nullptr;
};

} // namespace glimbrel::onboarding
