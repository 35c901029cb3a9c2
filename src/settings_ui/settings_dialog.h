// "Glimbrel Settings": the one window for preferences, upload servers, hotkeys, the account
// and the about page, switched by a sidebar. Non-modal; its opener keeps at most one.
//
// Every page saves only its own keys, into a freshly loaded record, so that pages of other
// open windows do not undo each other. When the file changes under it, the pages follow it,
// except those with unsaved edits, over which a banner offers to reload.
#pragma once

#include <QDialog>

#include <vector>

class QFrame;
class QPushButton;
class QStackedWidget;

namespace glimbrel::settings_ui {

class NavButton;
class SettingsPage;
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
    QWidget* _build_changed_banner();
    void _on_file_changed();
    void _reload_pages();

    QStackedWidget* _stack;
    std::vector<NavButton*> _nav;
    UploadPage* _upload_page = nullptr;
    // The pages that show parts of settings.json.
    std::vector<SettingsPage*> _pages;
    // "Settings changed elsewhere — Reload", while a page keeps edits over a newer file.
    QFrame* _changed_banner = nullptr;
};

} // namespace glimbrel::settings_ui
