/*
 * Runs a modal form for feedback or a bug report and hands the message to the desktop's mail
 * program. Send builds a FeedbackMessage and a mail address from it, then waits for an answer
 * about the mail program without blocking the form. If the mail opens, the dialog closes and a
 * toast appears; if not, the message is kept and two other ways are offered, copying it or sending
 * it through a SubmitWorker. Callbacks can arrive after the dialog is gone, so they are guarded or
 * tied to its lifetime.
 */
#include "support/feedback_dialog.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "platform/shell.h"
#include "support/submit_worker.h"
#include "upload/notification.h"
#include "widgets/app_icon.h"
#include "widgets/control_marks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace glimbrel::support {
namespace {

// The # rules match object names given in _build_form and field_label, so the names must be kept
// in step on both sides.
const char* const FEEDBACK_STYLE = R"css(
QDialog { background: #1e1e1e; color: #ddd; }
QLabel { color: #ccc; font-size: 12px; }
QLabel#dialog_title { color: white; font-size: 16px; font-weight: bold; font-family: "Segoe UI"; }
QLabel#field_label { color: #aaa; font-size: 11px; font-family: "Segoe UI"; margin-top: 4px; }
QLineEdit, QComboBox, QComboBox QAbstractItemView {
    background: #2a2a2a; color: #eee; border: 1px solid #444; border-radius: 4px;
    padding: 6px 10px; font-size: 12px; font-family: "Segoe UI";
    selection-background-color: #0078d4; }
QLineEdit:focus, QComboBox:focus { border-color: #0078d4; }
QTextEdit { background: #2a2a2a; color: #eee; border: 1px solid #444; border-radius: 4px;
    padding: 8px; font-size: 12px; font-family: "Segoe UI"; selection-background-color: #0078d4; }
QTextEdit:focus { border-color: #0078d4; }
QRadioButton, QCheckBox { color: #ccc; font-size: 12px; spacing: 6px; }
QRadioButton::indicator { width: 16px; height: 16px; border-radius: 8px; border: 1px solid #555;
    background: #2a2a2a; }
QRadioButton::indicator:checked { background: #0078d4; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: 3px; border: 1px solid #444;
    background: #2a2a2a; }
QCheckBox::indicator:checked { background: #0078d4; }
QPushButton { background: #3a3a3a; color: #ddd; border: 1px solid #555; border-radius: 4px;
    padding: 8px 16px; font-size: 12px; }
QPushButton:hover { background: #444; border-color: #666; }
QPushButton#primary { background: #0078d4; color: white; font-weight: bold; border: none; }
QPushButton#primary:hover { background: #1a8ae6; }
QPushButton#browse_btn { background: #2a2a2a; color: #888; border: 1px dashed #555;
    border-radius: 4px; padding: 6px 12px; font-size: 11px; }
QPushButton#browse_btn:hover { background: #333; border-color: #666; color: #bbb; }
QFrame#separator { background: #3a3a3a; }
)css";

// Milliseconds the thanks stay visible before the dialog closes itself.
constexpr int CLOSE_AFTER_FEEDBACK_SENT_MS = 1500;

// Set on the description field itself, so it adds a red border on top of the dialog's style until
// _send clears it.
const char* const EMPTY_DESCRIPTION_STYLE = "QTextEdit { border: 1px solid #cc4444; }";

// Plain text matters for the label that shows the chosen file, since a path may contain characters
// that would read as markup.
QLabel* field_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName("field_label");
    return label;
}

// The dialog lives on the stack: exec returns once it is closed, and it is destroyed right after.
// Anything still waiting for an answer must therefore not hold a bare pointer to it.
void run_dialog(QWidget* parent, FeedbackMode mode) {
    FeedbackDialog dialog(parent, mode);
    dialog.exec();
}

} // namespace

// _mode is set before the form is built because _build_form uses it to check the right radio
// button. _set_mode comes last, as it fills the category list that _build_form creates.
FeedbackDialog::FeedbackDialog(QWidget* parent, FeedbackMode mode) : QDialog(parent), _mode(mode) {
    setWindowTitle("Send Feedback");
    setWindowIcon(widgets::get_app_icon());
    setMinimumSize(420, 500);
    setFont(QFont("Segoe UI", 10));
    setStyleSheet(FEEDBACK_STYLE + widgets::control_marks_style());
    _build_form();
    _set_mode(mode);
}

// Builds the column from top to bottom. The status line and the two fallback buttons are created
// here too but stay hidden until a mail could not be opened.
void FeedbackDialog::_build_form() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);

    auto* title = new QLabel("Send Feedback");
    title->setObjectName("dialog_title");
    layout->addWidget(title);

    auto* mode_row = new QHBoxLayout;
    mode_row->setSpacing(20);
    // The ids given below, 0 for feedback and 1 for a bug report, are what the click handler turns
    // back into a mode.
    _modes = new QButtonGroup(this);
    _modes->setExclusive(true);
    auto* feedback = new QRadioButton("Feedback");
    auto* bug = new QRadioButton("Bug Report");
    _modes->addButton(feedback, 0);
    _modes->addButton(bug, 1);
    (_mode == FeedbackMode::bug ? bug : feedback)->setChecked(true);
    // idClicked reports clicks by the user and not setChecked, so the first category list has to
    // come from the constructor's own call to _set_mode.
    connect(_modes, &QButtonGroup::idClicked, this,
            [this](int id) { _set_mode(id == 1 ? FeedbackMode::bug : FeedbackMode::feedback); });
    mode_row->addWidget(feedback);
    mode_row->addWidget(bug);
    mode_row->addStretch();
    layout->addLayout(mode_row);

    auto* separator = new QFrame;
    separator->setObjectName("separator");
    separator->setFixedHeight(1);
    layout->addWidget(separator);

    QLabel* category_label = field_label("Category");
    layout->addWidget(category_label);
    _category = new QComboBox;
    category_label->setBuddy(_category);
    layout->addWidget(_category);

    QLabel* description_label = field_label("Description");
    layout->addWidget(description_label);
    _description = new QTextEdit;
    description_label->setBuddy(_description);
    // Pasted text loses its formatting here, matching _send, which reads the field as plain text.
    _description->setAcceptRichText(false);
    _description->setPlaceholderText("Describe the issue or your feedback in detail...");
    _description->setMinimumHeight(120);
    layout->addWidget(_description);

    auto* screenshot_row = new QHBoxLayout;
    _include_screenshot = new QCheckBox("Include screenshot (optional)");
    // The check box governs both the browse button and the remembered path; see
    // _on_screenshot_toggled.
    connect(_include_screenshot, &QCheckBox::toggled, this,
            &FeedbackDialog::_on_screenshot_toggled);
    screenshot_row->addWidget(_include_screenshot);
    screenshot_row->addStretch();
    layout->addLayout(screenshot_row);

    _browse_button = new QPushButton("Browse for screenshot...");
    _browse_button->setObjectName("browse_btn");
    // Matches the unchecked box, as no toggled signal is sent for the starting state.
    _browse_button->setEnabled(false);
    connect(_browse_button, &QPushButton::clicked, this, &FeedbackDialog::_browse);
    layout->addWidget(_browse_button);

    _file_label = field_label({});
    // Paths can be long, so the label wraps instead of widening the dialog.
    _file_label->setWordWrap(true);
    _file_label->hide();
    layout->addWidget(_file_label);

    QLabel* email_label = field_label("Your email (optional)");
    layout->addWidget(email_label);
    _email = new QLineEdit;
    email_label->setBuddy(_email);
    _email->setPlaceholderText("you@example.com");
    layout->addWidget(_email);

    layout->addStretch();
    _status = new QLabel;
    _status->setObjectName("send_status");
    _status->setWordWrap(true);
    // A failed send puts the worker's error text here, which must be shown as it is and not read
    // as markup.
    _status->setTextFormat(Qt::PlainText);
    _status->hide();
    layout->addWidget(_status);
    auto* other_ways = new QHBoxLayout;
    _copy_button = new QPushButton("Copy message");
    // Copies the message kept by _offer_other_ways, not the current fields, so the clipboard holds
    // what the failed Send tried to pass on. The button is hidden until such a message exists.
    connect(_copy_button, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText("To: " + QString(build::FEEDBACK_EMAIL) +
                                              "\nSubject: " + feedback_subject(_unsent) + "\n\n" +
                                              feedback_body(_unsent));
        _copy_button->setText("Message copied");
    });
    _service_button = new QPushButton("Send through Glimbrel instead");
    connect(_service_button, &QPushButton::clicked, this, &FeedbackDialog::_send_through_service);
    // Both buttons share one row and are shown together once a mail program has failed to take the
    // message.
    for (QPushButton* button : {_copy_button, _service_button}) {
        button->hide();
        other_ways->addWidget(button);
    }
    other_ways->addStretch();
    layout->addLayout(other_ways);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton("Cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _send_button = new QPushButton("Send");
    _send_button->setObjectName("primary");
    connect(_send_button, &QPushButton::clicked, this, &FeedbackDialog::_send);
    buttons->addWidget(cancel);
    buttons->addWidget(_send_button);
    layout->addLayout(buttons);
}

// Replaces the categories with those of the given mode and selects the first. The list is cleared
// because addItems only appends. The description, email and screenshot keep their values when the
// mode changes.
void FeedbackDialog::_set_mode(FeedbackMode mode) {
    _mode = mode;
    _category->clear();
    _category->addItems(feedback_categories(mode));
    _category->setCurrentIndex(0);
}

// Switching the box off forgets the chosen file, so a later Send carries no path; switching it on
// again means browsing anew.
void FeedbackDialog::_on_screenshot_toggled(bool on) {
    _browse_button->setEnabled(on);
    if (on)
        return;
    _screenshot_path.clear();
    _file_label->hide();
}

void FeedbackDialog::_browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, "Select Screenshot", {}, "Images (*.png *.jpg *.jpeg *.bmp *.gif);;All Files (*)");
    // Cancelling the file dialog gives an empty path and leaves an earlier choice in place.
    if (path.isEmpty())
        return;
    _screenshot_path = path;
    _file_label->setText("Selected: " + path);
    _file_label->show();
}

// Copies the form into a message first, and everything after works on that copy, so edits made
// while the answer is pending don't change what is sent.
void FeedbackDialog::_send() {
    FeedbackMessage message;
    message.mode = _mode;
    message.category = _category->currentText();
    message.description = _description->toPlainText().trimmed();
    message.email = _email->text().trimmed();
    message.screenshot_path = _screenshot_path;
    // The text is already trimmed, so one of only spaces or line breaks counts as empty too. The
    // field gets the focus and a red border, and nothing is sent.
    if (message.description.isEmpty()) {
        _description->setFocus();
        _description->setStyleSheet(EMPTY_DESCRIPTION_STYLE);
        return;
    }
    // Removes the red border left by an earlier empty attempt.
    _description->setStyleSheet({});

    const QString address =
        mailto_address(build::FEEDBACK_EMAIL, feedback_subject(message), feedback_body(message));
    // Asking the desktop for its mail program may take a while: the form stays responsive,
    // with Send off until the answer. Closed meanwhile, it sends nothing.
    _send_button->setEnabled(false);
    // The message and address are captured by value, as _send has returned by the time the answer
    // comes. The guarded pointer covers a destroyed dialog and isVisible one that is closed but
    // still exists. The address is opened only if a mail program was found.
    platform::ask_for_mail_program([dialog = QPointer(this), message, address](bool found) {
        if (dialog && dialog->isVisible())
            dialog->_mail_handed_over(message, found && platform::open_url(address.toStdString()));
    });
}

// Success means that the address was opened, not that a mail was sent, which is why the toast asks
// the user to review and send it.
void FeedbackDialog::_mail_handed_over(const FeedbackMessage& message, bool opened) {
    // Undoes the switch-off in _send for both outcomes, so after a failure the user can try the
    // mail program again.
    _send_button->setEnabled(true);
    if (!opened) {
        log::get("glimbrel")->warn("No mail program took the feedback message");
        _offer_other_ways(message);
        return;
    }
    // Closes the form before the toast appears. The toast is given no parent here, so the dialog's
    // destruction doesn't take it along.
    accept();
    try {
        auto* toast = new upload::ToastNotification(
            "Email Client Opened", "Please review and send the email to complete your submission.",
            "success", 5000);
        toast->show_animated();
    } catch (const std::exception&) {
        // The mail program has the message; a missing toast changes nothing.
    }
}

// Keeps the message for the two buttons and reveals them. A later failed Send comes through here
// again and replaces the kept message with the newer one.
void FeedbackDialog::_offer_other_ways(const FeedbackMessage& message) {
    _unsent = message;
    _status->setStyleSheet("color: #ff6b6b;");
    _status->setText("No mail program could be opened for this message. Copy it into a mail "
                     "to " +
                     QString(build::FEEDBACK_EMAIL) + ", or send it through Glimbrel.");
    _status->show();
    // Resets the label, which still reads "Message copied" if an earlier message was copied.
    _copy_button->setText("Copy message");
    _copy_button->show();
    _service_button->show();
    _service_button->setEnabled(true);
}

// Sends the kept message as a report of kind "feedback" with diagnostics switched off. The
// formatted mail body becomes the description, and the address is passed in its own field.
void FeedbackDialog::_send_through_service() {
    BugReport report;
    report.description = feedback_body(_unsent);
    report.email = _unsent.email;
    report.include_diagnostics = false;
    report.kind = "feedback";
    // Stays off while the worker runs, so a second click can't send the message twice; only the
    // failure handler below turns it on again.
    _service_button->setEnabled(false);
    _status->setStyleSheet("color: #888;");
    _status->setText(QString::fromUtf8("Sending…"));
    // The worker owns itself; these connections end with this dialog.
    auto* worker = new SubmitWorker(report, take_ui_snapshot());
    // The service's answer isn't needed, so the handler takes no argument. The button stays off,
    // and the dialog closes once the thanks have been readable for 1.5 seconds.
    connect(worker, &SubmitWorker::succeeded, this, [this] {
        _status->setStyleSheet("color: #6fb55c;");
        _status->setText("Thank you: your message was sent.");
        QTimer::singleShot(CLOSE_AFTER_FEEDBACK_SENT_MS, this, &QDialog::accept);
    });
    // The kept message is untouched, so another click sends the same one again.
    connect(worker, &SubmitWorker::failed, this, [this](const QString& error) {
        _status->setStyleSheet("color: #ff6b6b;");
        _status->setText("Couldn't send: " + error);
        _service_button->setEnabled(true);
    });
    // The dialog keeps no pointer to the worker, so this is what frees it, even if the dialog
    // closed first.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Opens this mail-based form with "Bug Report" chosen, not the BugReportDialog, and returns when
// the user has closed it.
void show_bug_report(QWidget* parent) {
    run_dialog(parent, FeedbackMode::bug);
}

// The same form and the same blocking call, starting with "Feedback" chosen; the user can still
// switch the mode inside.
void show_feedback(QWidget* parent) {
    run_dialog(parent, FeedbackMode::feedback);
}

} // namespace glimbrel::support
