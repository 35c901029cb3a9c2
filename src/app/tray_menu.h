// The tray icon and its menu: the entries come as a table of rows, a single click on the
// icon pops the menu up and a double click runs the double-click action, also where the
// open menu takes the second click. Tray balloons go out here.
#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

namespace glimbrel::app {

// One row of a menu: an action, a submenu (when `submenu` is not empty) or, with an empty
// label, a separator.
struct MenuEntry {
    QString label{};
    std::function<void()> action{};
    bool enabled = true;
    std::vector<MenuEntry> submenu{};
};

// The icon's tooltip naming the capture hotkeys in force (empty ones left out), the shared
// modifiers said once: "Glimbrel v2.1.5 — Ctrl+Alt+5 / 6 / 7".
QString tray_tooltip(const QStringList& capture_keys);

class TrayMenu : public QObject {
    Q_OBJECT

  public:
    TrayMenu(const std::vector<MenuEntry>& entries, std::function<void()> on_double_click,
             QObject* parent = nullptr);
    ~TrayMenu() override;

    QSystemTrayIcon* icon() const { return _tray; }
    QMenu* menu() const { return _menu.get(); }
    // Shows `combination` at the right of the top-level entry `label`; none when empty.
    void set_shortcut(const QString& label, const QString& combination);
    // The tooltip for the region, full-screen and upload hotkeys.
    void set_capture_keys(const QStringList& keys);
    void show_balloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                      int msecs);

  signals:
    // Every tray balloon, as it is shown.
    void balloon_shown(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                       int msecs);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _fill(QMenu* menu, const std::vector<MenuEntry>& entries);
    void _on_tray_activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon* _tray = nullptr;
    std::unique_ptr<QMenu> _menu;
    std::function<void()> _on_double_click;
    // Since a click on the icon popped the menu up; invalid while the menu is closed.
    QElapsedTimer _menu_popped;
};

} // namespace glimbrel::app
