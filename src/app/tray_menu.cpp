/*
 * Builds the tray menu from a tree of rows and tells a single click from a double one. A single
 * click on the icon opens the menu and starts a timer; a second click reaches either the icon, as
 * a double click, or the open menu, where the event filter judges it by that timer. Hiding the
 * menu invalidates the timer. Tooltip and shortcut texts are rewritten in place later.
 */
#include "app/tray_menu.h"

#include "core/build_info.h"
#include "widgets/app_icon.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

namespace glimbrel::app {
namespace {

// The look of the tray menu and its submenus.
constexpr const char* MENU_STYLE =
    "QMenu { background-color: #2a2a2a; border: 1px solid #444; padding: 4px 0px; }"
    "QMenu::item { color: #ddd; font-size: 13px; padding: 6px 32px 6px 20px;"
    " background: transparent; }"
    "QMenu::item:selected { background-color: #0078d4; color: white; }"
    "QMenu::item:disabled { color: #777; }"
    "QMenu::separator { height: 1px; background: #444; margin: 4px 8px; }";

} // namespace

QString tray_tooltip(const QStringList& capture_keys) {
    QStringList keys;
    for (const QString& key : capture_keys)
        if (!key.isEmpty())
            keys << key;
    const QString name = QString("Glimbrel v%1").arg(APP_VERSION);
    if (keys.isEmpty())
        return name;
    // Everything up to and including the last plus: "Ctrl+Alt+5" gives "Ctrl+Alt+". A lone "F9"
    // gives nothing, and then every key is written in full.
    const QString modifiers = keys.first().left(keys.first().lastIndexOf('+') + 1);
    // Compared whole, not as a prefix: "Ctrl+5" and "Ctrl+Shift+6" share nothing and both stay
    // complete.
    const bool shared =
        !modifiers.isEmpty() && std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
            return key.left(key.lastIndexOf('+') + 1) == modifiers;
        });
    QStringList shown{keys.first()};
    for (qsizetype i = 1; i < keys.size(); ++i)
        shown << (shared ? keys[i].mid(modifiers.size()) : keys[i]);
    return name + " — " + shown.join(" / ");
}

TrayMenu::TrayMenu(const std::vector<MenuEntry>& entries, std::function<void()> on_double_click,
                   QObject* parent)
    : QObject(parent), _on_double_click(std::move(on_double_click)) {
    _tray = new QSystemTrayIcon(widgets::get_app_icon(), this);
    _tray->setToolTip(tray_tooltip({}));
    _menu = std::make_unique<QMenu>();
    _fill(_menu.get(), entries);
    // setContextMenu does not take ownership, so `_menu` keeps the menu alive.
    _tray->setContextMenu(_menu.get());
    _menu->installEventFilter(this);
    connect(_menu.get(), &QMenu::aboutToHide, this, [this] { _menu_popped.invalidate(); });
    connect(_tray, &QSystemTrayIcon::activated, this, &TrayMenu::_on_tray_activated);
    _tray->show();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::_fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
    menu->setStyleSheet(MENU_STYLE);
    for (const MenuEntry& entry : entries) {
        // Tested first, so an empty label makes a separator even if the row has an action or a
        // submenu.
        if (entry.label.isEmpty()) {
            menu->addSeparator();
        } else if (!entry.submenu.empty()) {
            // The parent menu owns the submenu; addMenu alone would not take it over.
            auto* sub = new QMenu(entry.label, menu);
            _fill(sub, entry.submenu);
            menu->addMenu(sub);
        } else {
            menu->addAction(entry.label, this, entry.action)->setEnabled(entry.enabled);
        }
    }
}

void TrayMenu::set_capture_keys(const QStringList& keys) {
    _tray->setToolTip(tray_tooltip(keys));
}

void TrayMenu::set_shortcut(const QString& label, const QString& combination) {
    // Only the text before the tab is compared, so an entry that already shows a combination is
    // found again and its old combination replaced. Qt shows what follows the tab in the shortcut
    // column.
    for (QAction* action : _menu->actions())
        if (action->text().section(u'\t', 0, 0) == label)
            action->setText(combination.isEmpty() ? label : label + u'\t' + combination);
}

void TrayMenu::show_balloon(const QString& title, const QString& text,
                            QSystemTrayIcon::MessageIcon icon, int msecs) {
    _tray->showMessage(title, text, icon, msecs);
    emit balloon_shown(title, text, icon, msecs);
}

void TrayMenu::_on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        // popup() returns at once, unlike exec(), so the timer starts as the menu opens.
        _menu->popup(QCursor::pos());
        _menu_popped.start();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        _on_double_click();
    }
}

// The open menu takes every click. Where the tray icon is an ordinary window (X11), the
// second click of a double click therefore lands here instead of on the icon.
bool TrayMenu::eventFilter(QObject* watched, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched != _menu.get() || !press)
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Returning false leaves other presses to the menu, which picks an entry or closes as usual.
    if (mouse->button() != Qt::LeftButton ||
        !_tray->geometry().contains(mouse->globalPosition().toPoint()))
        return false;
    // Must be worked out before hide(), whose aboutToHide invalidates the timer. With an interval
    // of 400 ms, a press after 250 ms runs the action; one after 900 ms only closes the menu.
    const bool double_click =
        _menu_popped.isValid() && _menu_popped.elapsed() <= QApplication::doubleClickInterval();
    _menu->hide();
    if (double_click)
        _on_double_click();
    // The press is used up either way, so the menu does not handle it as well.
    return true;
}

} // namespace glimbrel::app
