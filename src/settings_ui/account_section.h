// The Account page of the settings dialog: the sign-in form, the device-pairing view while
// a device code waits for approval, or the signed-in view with the account, its usage, the
// self-hosting card and sign-out. Each change rebuilds the view from scratch.
#pragma once

#include "account/account_cache.h"
#include "settings_ui/record_metatype.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace glimbrel::settings_ui {

class DeviceFlowWorker;
class PasswordField;
class PasswordLoginWorker;

class AccountSection : public QWidget {
    Q_OBJECT

  public:
    explicit AccountSection(QWidget* parent = nullptr);
    ~AccountSection() override;

    // Builds the view that fits the sign-in state; also what "Refresh" does. Signed in, it
    // shows the cached account with a loading line ("account_loading") at once and asks the
    // service on a worker; its answer rebuilds the view.
    void render();
    // What the once-a-minute timer runs: asks the service on a worker and re-renders only
    // when the account's plan changed.
    void soft_refresh();

  signals:
    // After a sign-in by password or device code, and after a sign-out.
    void account_changed();

  private:
    // The sign-in form's widgets, forgotten whenever the view is cleared.
    struct Form {
        QPointer<QLineEdit> email;
        QPointer<PasswordField> password;
        QPointer<QCheckBox> keep_signed_in;
        QPointer<QLabel> error;
        QPointer<QPushButton> sign_in;
    };

    void _clear();
    void _build_sign_in_form();
    void _build_pairing_view(const account::Record& start);
    void _show_account(const std::optional<account::Record>& fresh,
                       const std::optional<account::Record>& usage);
    void _build_signed_in_view(const account::Record& account,
                               const std::optional<account::Record>& usage);
    void _add_identity_card(const account::Record& account);
    void _add_self_host_card();

    void _sign_in();
    void _set_form_enabled(bool enabled);
    void _show_form_error(const QString& message);
    void _on_login_succeeded(const account::Record& account);
    void _on_login_failed(const QString& message, const QString& code);

    void _start_device_flow();
    void _on_flow_started(const account::Record& start);
    void _on_flow_completed(const account::Record& token);
    void _on_flow_failed(const QString& message);
    void _cancel_device_flow();
    void _forget_device_worker();

    void _download_dashboard();
    void _on_dashboard_downloaded(const std::filesystem::path& target,
                                  const std::optional<std::string>& error);
    void _open_wizard();
    void _confirm_sign_out();

    QVBoxLayout* _layout = nullptr;
    QTimer _refresh_timer;
    QPointer<PasswordLoginWorker> _login_worker;
    QPointer<DeviceFlowWorker> _device_worker;
    Form _form;
    // The form's "Keep me signed in" when the device flow started.
    bool _keep_device_sign_in = true;
    // Counts renders, so that a service answer for an older view is dropped.
    int _generation = 0;
};

} // namespace glimbrel::settings_ui
