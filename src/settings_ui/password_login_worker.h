// Signs in with e-mail and password on its own thread. Start it without a parent: it
// deletes itself when done, so a panel that goes away meanwhile only misses the result.
#pragma once

#include "account/account_cache.h"
#include "settings_ui/record_metatype.h"

#include <QString>
#include <QThread>

#include <string>

namespace glimbrel::settings_ui {

class PasswordLoginWorker : public QThread {
    Q_OBJECT

  public:
    PasswordLoginWorker(std::string email, std::string password, std::string install_id,
                        bool keep_signed_in);

  signals:
    void login_succeeded(const account::Record& account);
    void login_failed(const QString& message, const QString& code);

  protected:
    void run() override;

  private:
    const std::string _email;
    const std::string _password;
    const std::string _install_id;
    const bool _keep_signed_in;
};

} // namespace glimbrel::settings_ui
