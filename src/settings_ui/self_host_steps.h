// The five pages of the self-host wizard. Each is a StepBase: a title, a subtitle and the
// step's own content below.
#pragma once

#include "core/settings.h"
#include "settings_ui/record_metatype.h"
#include "settings_ui/self_host_config.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace glimbrel::settings_ui::self_host {

// Lays out the title and subtitle, then leaves the space below to the derived page.
class StepBase : public QWidget {
    Q_OBJECT

  public:
    StepBase(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  protected:
    // Where a step adds its content.
    QVBoxLayout* content() const { return _layout; }

  private:
    // Set in the constructor and owned by the widget; derived constructors can rely on it.
    QVBoxLayout* _layout = nullptr;
};

class StepIntro : public StepBase {
    Q_OBJECT

  public:
    explicit StepIntro(QWidget* parent = nullptr);
};

// Only the view of the download: it announces the click and shows what it is told.
class StepDownload : public StepBase {
    Q_OBJECT

  public:
    explicit StepDownload(QWidget* parent = nullptr);
    // A null colour means the muted one.
    void set_status(const QString& text, const char* colour = nullptr);
    void set_button_enabled(bool enabled);

  signals:
    // Emitted on each click; the button stays enabled until the receiver disables it.
    void download_clicked();

  private:
    QPushButton* _button = nullptr;
    QLabel* _status = nullptr;
};

class StepDeploy : public StepBase {
    Q_OBJECT

  public:
    explicit StepDeploy(QWidget* parent = nullptr);
};

// Holds the address and key fields and tests them against the server.
class StepConnect : public StepBase {
    Q_OBJECT

  public:
    explicit StepConnect(QWidget* parent = nullptr);
    // The address (trimmed, without trailing slashes) and the key (trimmed).
    SelfHostConfig get_config() const;

  signals:
    // Emitted on the GUI thread after each test that got past the input checks. `error` matters
    // only when `ok` is false; `body` is the server's answer, or an empty object if no worker
    // started.
    void tested(bool ok, const QString& error, const settings::Record& body);

  private:
    void _test();
    // Must run on the GUI thread, as it changes widgets.
    void _on_result(bool ok, const QString& error, const settings::Record& body);

    QLineEdit* _url = nullptr;
    QLineEdit* _key = nullptr;
    QPushButton* _button = nullptr;
    QLabel* _result = nullptr;
};

// Shows what was set up; the summary is filled from outside before the page appears.
class StepFinish : public StepBase {
    Q_OBJECT

  public:
    explicit StepFinish(QWidget* parent = nullptr);
    void set_summary(const QString& url, const QString& version);
    // Read at the moment of saving, so the last state of the box counts.
    bool use_as_default() const;

  private:
    QLabel* _target = nullptr;
    QLabel* _version = nullptr;
    QCheckBox* _default = nullptr;
};

} // namespace glimbrel::settings_ui::self_host
