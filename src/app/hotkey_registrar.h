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
    // Installs the native event filter on the application; removed again by uninstall.
    void install_filter();
    void uninstall_filter();

  signals:
    // A hotkey was pressed; delivered after the native event that carried it.
    void pressed(int id);
    // The combination in force for each registered id, as the recorder writes it.
    void registered(const QHash<int, QString>& combinations);
    // The combinations, as written for the user, that could not be registered.
    void registration_failed(const QStringList& failed);

  private:
    platform::GlobalHotkeys& _global_hotkeys();

    std::unique_ptr<platform::GlobalHotkeys> _hotkeys;
    std::unique_ptr<QAbstractNativeEventFilter> _hotkey_filter;
};

} // namespace glimbrel::app
