// "Glimbrel Settings": the one window for preferences, upload servers, hotkeys, the account
// and the about page, switched by a sidebar. Non-modal; its opener keeps at most one.
//
// Every page saves only its own keys, into a freshly loaded record, so that pages of other
// open windows do not undo each other.
#pragma once

#include <QDialog>

#include <vector>

class QPushButton;
class QStackedWidget;

namespace glimbrel::settings_ui {

class NavButton;
class UploadPage;

class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    enum Page { PREFERENCES = 0, UPLOAD = 1, HOTKEYS = 2, ACCOUNT = 3, ABOUT = 4 };

    explicit SettingsDialog(QWidget* parent = nullptr, int initial_page = PREFERENCES);

    void switch_page(int index);
    int current_page() const;

  signals:
    // The About page's buttons, for the opener to connect to the update flow and the
    // tutorial. `button` is "Check for Updates", whose look the update flow drives.
    void check_for_updates_requested(QPushButton* button);
    void replay_tutorial_requested();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* _build_sidebar();

    QStackedWidget* _stack;
    std::vector<NavButton*> _nav;
    UploadPage* _upload_page = nullptr;
};

} // namespace glimbrel::settings_ui
