// The six-page tutorial: a modal dialog whose pages slide sideways. Finishing or skipping
// it stores tutorial_completed; closing it by its own close button stores nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QWidget>

namespace glimbrel::onboarding {

class PageDots;
class TutorialPage;

// True when tutorial_completed is false or absent in the settings.
bool should_show_tutorial();

// Runs the tutorial modally over `parent` (may be null); true when it was finished or
// skipped. A failure while it is built reaches the caller.
bool show_tutorial(QWidget* parent = nullptr);

// What "Watch 60-second tutorial" does: the tutorial over `parent`, or the help page on
// taking screenshots when the tutorial cannot be shown.
void watch_tutorial(QWidget* parent = nullptr);

class TutorialWindow : public QDialog {
    Q_OBJECT

  public:
    explicit TutorialWindow(QWidget* parent = nullptr);

    int current_page() const { return _current; }
    TutorialPage* page(int index) const { return _pages.value(index); }
    bool sliding() const { return _sliding; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* _build_bottom();
    void _fit_to_screen();
    void _place_pages();
    void _update_navigation();
    void _next();
    void _back();
    void _slide_to(int page, int direction);
    void _finish();

    QWidget* _page_area = nullptr;
    QList<TutorialPage*> _pages;
    PageDots* _dots = nullptr;
    QPushButton* _skip = nullptr;
    QPushButton* _back_button = nullptr;
    QPushButton* _next_button = nullptr;
    int _current = 0;
    bool _sliding = false;
};

} // namespace glimbrel::onboarding
