// The form in which the user describes a problem and sends it, with the diagnostics
// snapshot, to the service. Sending runs on a SubmitWorker; the outcome shows in place.
// Logger "glimbrel.bug_report".
#pragma once

#include "support/submit_worker.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace glimbrel::support {

class BugReportDialog : public QDialog {
    Q_OBJECT

  public:
    explicit BugReportDialog(QWidget* parent = nullptr);
    // A report still on its way is finished by its worker; its outcome is dropped.
    ~BugReportDialog() override;

    // The worker of the report being sent, while it runs.
    SubmitWorker* worker() const { return _worker; }

  private:
    void _build_form();
    QWidget* _build_disclosure();
    void _submit();
    void _set_status(const QString& text, const char* colour);
    void _on_succeeded(const QVariantMap& response);
    void _on_failed(const QString& message);

    QComboBox* _severity = nullptr;
    QLineEdit* _email = nullptr;
    QPlainTextEdit* _description = nullptr;
    QCheckBox* _include = nullptr;
    QLabel* _status = nullptr;
    QProgressBar* _busy = nullptr;
    QPushButton* _submit_button = nullptr;
    QPushButton* _cancel_button = nullptr;
    QPointer<SubmitWorker> _worker;
};

} // namespace glimbrel::support
