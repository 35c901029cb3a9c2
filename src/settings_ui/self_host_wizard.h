// Points uploads at the user's own copy of the web dashboard, in five steps: what is going
// to happen, the package download, how to deploy it, a connection test, and the save of
// the configuration with its upload server entry. Modal; deletes itself when closed.
#pragma once

#include "core/settings.h"

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>

class QPushButton;
class QStackedWidget;

namespace glimbrel::settings_ui {

namespace self_host {
class ProgressDots;
class StepConnect;
class StepDownload;
class StepFinish;
} // namespace self_host

class SelfHostWizard : public QDialog {
    Q_OBJECT

  public:
    explicit SelfHostWizard(QWidget* parent = nullptr);

    int current_step() const;

  signals:
    // True after a successful save, false when the user pressed "Close".
    void wizard_finished(bool success);

  private:
    void _go_to(int step);
    void _back();
    void _next();
    void _close();
    void _save();
    void _download();
    void _on_downloaded(const std::filesystem::path& target,
                        const std::optional<std::string>& error);
    void _on_tested(bool ok, const settings::Record& body);
    void _center();

    self_host::ProgressDots* _dots = nullptr;
    QStackedWidget* _stack = nullptr;
    self_host::StepDownload* _download_step = nullptr;
    self_host::StepConnect* _connect_step = nullptr;
    self_host::StepFinish* _finish_step = nullptr;
    QPushButton* _back_button = nullptr;
    QPushButton* _next_button = nullptr;
    bool _test_passed = false;
    settings::Record _test_body = settings::Record::object();
};

} // namespace glimbrel::settings_ui
