/*
 * Builds a window of five pages behind a sidebar and keeps them in step with the settings file.
 * One index links a sidebar button to its stack page, and switch_page applies it to both. The
 * three pages in _pages start from the same record; when SettingsFileWatch reports a change,
 * _on_file_changed reloads those without edits and shows the banner if any has some. The banner's
 * button runs _reload_pages, which gives up those edits. Closing the window cancels a connection
 * test on the upload page.
 */
#include "settings_ui/settings_dialog.h"

#include "core/build_info.h"
#include "core/settings.h"
#include "settings_ui/about_page.h"
#include "settings_ui/account_page.h"
#include "settings_ui/dialog_style.h"
#include "settings_ui/hotkeys_page.h"
#include "settings_ui/nav_button.h"
#include "settings_ui/page_frame.h"
#include "settings_ui/preferences_page.h"
#include "settings_ui/server_list_editor.h"
#include "settings_ui/settings_file_watch.h"
#include "settings_ui/settings_page.h"
#include "settings_ui/upload_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace glimbrel::settings_ui {
namespace {

// What one sidebar button shows. Its position in PAGES is the page index, so PAGES, the addWidget
// calls in the constructor and the Page enum must keep one order: Hotkeys is 2 in all three.
struct PageEntry {
    const char* icon;
    const char* label;
};

// In stack order.
constexpr PageEntry PAGES[] = {
    {"\u2699", "Preferences"}, {"\u2191", "Upload"}, {"\u2328", "Hotkeys"},
    {"\u2605", "Account"},     {"\u2139", "About"},
};

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent, int initial_page)
    : QDialog(parent), _stack(new QStackedWidget(this)) {
    setObjectName("settings_dialog");
    set_up_window(this, "Glimbrel Settings", {720, 560});
    resize(760, 580);

    const settings::Record record = settings::load_settings();
    _upload_page = new UploadPage(record);
    auto* preferences = new PreferencesPage(record);
    auto* hotkeys = new HotkeysPage(record);
    // Only these pages follow the file; the account and about pages are not reloaded.
    _pages = {preferences, _upload_page, hotkeys};
    auto* about = new AboutPage();
    connect(about, &AboutPage::check_for_updates_clicked, this,
            &SettingsDialog::check_for_updates_requested);
    connect(about, &AboutPage::replay_tutorial_clicked, this,
            &SettingsDialog::replay_tutorial_requested);
    _stack->addWidget(scrolling(preferences));
    // Added without scrolling(), since its editor already puts the forms in a scroll area of their
    // own.
    _stack->addWidget(_upload_page);
    _stack->addWidget(scrolling(hotkeys));
    _stack->addWidget(new AccountPage(this));
    _stack->addWidget(scrolling(about));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_sidebar());
    layout->addWidget(vertical_rule(this));
    auto* pages = new QVBoxLayout();
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(_build_changed_banner());
    pages->addWidget(_stack, 1);
    layout->addLayout(pages, 1);

    connect(new SettingsFileWatch(this), &SettingsFileWatch::changed, this,
            &SettingsDialog::_on_file_changed);
    // Comes last because it needs the filled stack and the buttons that _build_sidebar puts into
    // _nav.
    switch_page(initial_page);
}

QWidget* SettingsDialog::_build_changed_banner() {
    _changed_banner = new QFrame(this);
    _changed_banner->setObjectName("changed_banner");
    _changed_banner->setAccessibleName("Settings changed elsewhere — Reload");
    // The selector names this frame alone, so the label and the button inside do not take on its
    // background.
    _changed_banner->setStyleSheet("#changed_banner { background: #3a3220; }");
    auto* row = new QHBoxLayout(_changed_banner);
    row->setContentsMargins(16, 6, 16, 6);
    auto* text = new QLabel("Settings changed elsewhere —", _changed_banner);
    text->setStyleSheet("color: #f0d080;");
    auto* reload = make_button("Reload", ButtonRole::Plain, _changed_banner);
    connect(reload, &QPushButton::clicked, this, &SettingsDialog::_reload_pages);
    row->addWidget(text);
    row->addWidget(reload);
    row->addStretch(1);
    // Hidden explicitly, as a child widget otherwise appears together with its window.
    _changed_banner->hide();
    return _changed_banner;
}

// Pages the user has not touched follow the file at once; a page with edits keeps them, and
// the banner offers to drop them. Saving such a page still writes only its own keys.
void SettingsDialog::_on_file_changed() {
    // Loaded once, so that all the pages reloaded here show the same version of the file.
    const settings::Record record = settings::load_settings();
    bool edited = false;
    for (SettingsPage* page : _pages) {
        if (page->has_unsaved_edits())
            edited = true;
        else
            page->reload(record);
    }
    // Set on every change, in both directions. With edits on Hotkeys alone, the other two pages
    // reload and the banner appears; once those edits are saved, the change of the file hides it
    // again.
    _changed_banner->setVisible(edited);
}

// Takes the file as it is at the click, which may be newer than the version that raised the
// banner. Pages without edits are reloaded too, so all end on the same record.
void SettingsDialog::_reload_pages() {
    const settings::Record record = settings::load_settings();
    for (SettingsPage* page : _pages)
        page->reload(record);
    _changed_banner->hide();
}

QWidget* SettingsDialog::_build_sidebar() {
    auto* sidebar = new QFrame(this);
    sidebar->setObjectName("sidebar");
    sidebar->setFixedWidth(180);
    sidebar->setStyleSheet("#sidebar { background: #181818; }");
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    auto* name = new QLabel("  Glimbrel", sidebar);
    name->setStyleSheet("font-family: 'Segoe UI'; font-size: 13pt; font-weight: bold;"
                        " color: white; padding: 0px 16px 12px 16px;");
    layout->addWidget(name);
    auto* version = new QLabel(QString("  v%1").arg(APP_VERSION), sidebar);
    version->setStyleSheet("color: #555; font-size: 10px; padding: 0px 16px 16px 16px;");
    layout->addWidget(version);
    auto* line = new QFrame(sidebar);
    line->setFixedHeight(1);
    line->setStyleSheet("background: #2a2a30;");
    layout->addWidget(line);
    layout->addSpacing(8);
    for (std::size_t i = 0; i < std::size(PAGES); ++i) {
        auto* button = new NavButton(QString::fromUtf8(PAGES[i].icon), PAGES[i].label, sidebar);
        // The handler outlives the loop, so it captures its own copy of the index.
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { switch_page(index); });
        layout->addWidget(button);
        // switch_page relies on a button's place in _nav being its page index.
        _nav.push_back(button);
    }
    layout->addStretch(1);
    return sidebar;
}

void SettingsDialog::switch_page(int index) {
    // With five pages, 0 to 4 are accepted; -1 or 5 leaves both the page and the highlighted
    // button unchanged.
    if (index < 0 || index >= _stack->count())
        return;
    for (std::size_t i = 0; i < _nav.size(); ++i)
        _nav[i]->set_active(static_cast<int>(i) == index);
    _stack->setCurrentIndex(index);
}

int SettingsDialog::current_page() const {
    return _stack->currentIndex();
}

// Cancelling here keeps a late test result from opening a message box for a window that was
// closed.
void SettingsDialog::hideEvent(QHideEvent* event) {
    // A spontaneous hide is the window being minimised, not closed.
    if (!event->spontaneous())
        _upload_page->editor()->cancel_test();
    QDialog::hideEvent(event);
}

} // namespace glimbrel::settings_ui
