// Feedback or a bug description, handed to the user's mail program as a prepared message
// to the feedback address. When no mail program takes it, the form stays and offers to copy
// the message or to send it through the service's report endpoint.
#pragma once

#include "support/feedback_message.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace glimbrel::support {

class FeedbackDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FeedbackDialog(QWidget* parent = nullptr, FeedbackMode mode = FeedbackMode::feedback);

    FeedbackMode mode() const { return _mode; }

  private:
    void _build_form();
    void _set_mode(FeedbackMode mode);
    void _on_screenshot_toggled(bool on);
    void _browse();
    void _send();
    // What the mail program did with the message.
    void _mail_handed_over(const FeedbackMessage& message, bool opened);
    // No mail program took the message: the form stays, with two other ways to send it.
    void _offer_other_ways(const FeedbackMessage& message);
    void _send_through_service();

    FeedbackMode _mode;
    QString _screenshot_path;
    QButtonGroup* _modes = nullptr;
    QComboBox* _category = nullptr;
    QTextEdit* _description = nullptr;
    QCheckBox* _include_screenshot = nullptr;
    QPushButton* _browse_button = nullptr;
    QLabel* _file_label = nullptr;
    QLineEdit* _email = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _send_button = nullptr;
    QPushButton* _copy_button = nullptr;
    QPushButton* _service_button = nullptr;
    // The message that no mail program took.
    FeedbackMessage _unsent;
};

// A new dialog in that mode, run until it is closed.
void show_bug_report(QWidget* parent);
void show_feedback(QWidget* parent);

} // namespace glimbrel::support
