// The global hotkeys: registration of the configured combinations, the native event filter
// that receives the presses, and each press handed on by its id outside the toolkit's own
// event processing.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace glimbrel::platform {
class GlobalHotkeys;
}

namespace glimbrel::app {

class HotkeyRegistrar : public QObject {
    Q_OBJECT

  public:
    explicit HotkeyRegistrar(QObject* parent = nullptr);
    ~HotkeyRegistrar() override;

    // Registers every hotkey from a fresh settings record; an unusable string falls back
    // to its id's default, and a combination an earlier id took fails, named as that
    // action's. Reports what holds with registered, what failed with registration_failed.
    void register_hotkeys();
    void unregister_hotkeys();
    // Whether the desktop lets the program set global hotkeys at all.
    bool available();
    // Whether the desktop has said which combinations it assigned (then in_force holds its).
    bool desktop_assigns() const { return _desktop_assigns; }
    const QHash<int, QString>& in_force() const { return _in_force; }
    // Installs the native event filter on the application; removed again by uninstall.
    void install_filter();
    void uninstall_filter();

  signals:
    // A hotkey was pressed; delivered after the native event that carried it.
    void pressed(int id);
    // The combination in force for each registered id, as the recorder writes it (or, where
    // the desktop assigns them, as the desktop does; then again whenever it changes them).
    void registered(const QHash<int, QString>& combinations);
    // The combinations, as written for the user, that could not be registered.
    void registration_failed(const QStringList& failed);

  private:
    platform::GlobalHotkeys& _global_hotkeys();

    std::unique_ptr<platform::GlobalHotkeys> _hotkeys;
    QHash<int, QString> _in_force;
    bool _desktop_assigns = false;
    std::unique_ptr<QAbstractNativeEventFilter> _hotkey_filter;
};

} // namespace glimbrel::app
