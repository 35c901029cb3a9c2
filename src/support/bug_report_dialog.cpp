/*
 * Shows the bug report form, checks what was typed and hands a BugReport to a SubmitWorker running
 * on its own thread. Submitting first reads the GUI state on the dialog's own thread, then starts
 * the worker, whose signals drive the status line, the busy bar and the buttons. Success closes
 * the dialog after a short delay; failure leaves the form filled in for another try. The dialog
 * may be destroyed while a worker still runs, so it keeps only a guarded pointer to it.
 */
#include "support/bug_report_dialog.h"

#include "account/account_cache.h"
#include "core/build_info.h"
#include "support/support_text.h"
#include "widgets/app_icon.h"
#include "widgets/control_marks.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace glimbrel::support {
namespace {

// One entry of the severity list: the label is what the user reads, the code is what the report
// carries.
struct Severity {
    const char* label;
    const char* code;
};
constexpr Severity SEVERITIES[] = {
    {"Low  —  a small annoyance", "low"},
    {"Normal  —  something doesn't work right", "normal"},
    {"High  —  a core feature is broken", "high"},
    {"Crash  —  the app crashed / froze", "crash"},
};

// Counted in Unicode characters, after surrounding white space is trimmed.
constexpr int MIN_DESCRIPTION = 10;
// Long enough on screen to read the reference number, in milliseconds.
constexpr int CLOSE_AFTER_SENT_MS = 2000;

// The rules with a # match object names set while the form is built, so renaming a widget there
// silently drops its look.
const char* const STYLE = R"css(
QDialog { background: #1e1e1e; color: #ddd; }
QLabel { color: #ccc; font-size: 12px; }
QLabel#title { color: white; font-size: 18px; font-weight: 600; font-family: "Segoe UI"; }
QLabel#subtitle { color: #888; font-size: 12px; }
QLabel#disclosure { color: #aaa; font-size: 11px; }
QLineEdit, QPlainTextEdit, QComboBox {
    background: #2a2a2a; color: #eee; border: 1px solid #444; border-radius: 4px;
    padding: 8px 10px; font-size: 13px; selection-background-color: #0078d4; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: #0078d4; }
QPushButton { background: #3a3a3a; color: #ddd; border: 1px solid #555; border-radius: 4px;
    padding: 8px 16px; font-size: 13px; }
QPushButton:hover { background: #444; border-color: #666; }
QPushButton#primary { background: #0078d4; color: white; font-weight: bold; border: none;
    padding: 10px 22px; }
QPushButton#primary:hover { background: #1a8ae6; }
QPushButton#primary:disabled { background: #444; color: #888; }
QFrame#card { background: #242428; border: 1px solid #333; border-radius: 8px; }
QCheckBox { color: #ddd; font-size: 12px; }
QCheckBox::indicator { width: 14px; height: 14px; border-radius: 3px; border: 1px solid #555;
    background: #2a2a2a; }
QCheckBox::indicator:checked { background: #0078d4; }
QProgressBar { background: #2a2a2a; border: none; border-radius: 2px; }
QProgressBar::chunk { background: #0078d4; }
)css";

// Holds non-ASCII dashes, so it must be turned into a QString with fromUtf8.
const char* const PLACEHOLDER =
    "Walk us through what you were doing and what went wrong.\n"
    "\n"
    "Example:\n"
    "  1. Took a region screenshot with Ctrl+Alt+5\n"
    "  2. Drew an arrow\n"
    "  3. Pressed Ctrl+S — the app froze for ~10 seconds and the file never saved\n"
    "\n"
    "Include anything you think might be relevant — the monitor you were on, other apps you "
    "had open, whether it's reproducible, etc.";

// The label names the field for screen readers too.
// What the diagnostics hold about the system where this build runs.
#ifdef Q_OS_WIN
constexpr const char* SYSTEM_LINES = "• OS + Windows version, build, CPU/RAM, monitors/DPI\n";
constexpr const char* EVENT_LOG_LINE = "• Recent Windows Event Log entries mentioning Glimbrel\n";
#else
constexpr const char* SYSTEM_LINES = "• OS + distribution version, kernel, CPU/RAM, monitors/DPI\n";
constexpr const char* EVENT_LOG_LINE = "";
#endif

// Puts a caption before its field and lets the field take the spare width. The row has no parent
// yet; adding it to the form's layout gives both widgets to the dialog.
QHBoxLayout* labelled_row(const QString& label, QWidget* field) {
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    row->addWidget(caption);
    row->addWidget(field, 1);
    return row;
}

// Prefills the contact field from the cached account; without one the field starts empty and the
// user may still type an address.
QString cached_email() {
    const auto account = account::load_account();
    return account ? QString::fromStdString(text_value(*account, "email")) : QString();
}

} // namespace

// The order matters: the style sheet sets fonts and padding, so it has to be in place, and the
// form built, before the layout is measured for the smallest size.
BugReportDialog::BugReportDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Report a bug");
    setWindowIcon(widgets::get_app_icon());
    setStyleSheet(STYLE + widgets::control_marks_style());
    _build_form();
    // Never smaller than the form needs, or the disclosure card would cover the description.
    ensurePolished();
    // expandedTo takes the larger value for width and height separately. The height is asked for
    // at a width of 560 because wrapped labels grow taller as they get narrower. If the layout
    // needs 500 by 640, the minimum becomes 560 by 640 and the dialog opens at 620 by 640.
    const QSize least = QSize(560, 560).expandedTo(
        {layout()->minimumSize().width(), layout()->totalHeightForWidth(560)});
    setMinimumSize(least);
    resize(QSize(620, 620).expandedTo(least));
}

// The guarded pointer is null once the worker has been deleted, so only a worker that still exists
// is told to carry on without the dialog.
BugReportDialog::~BugReportDialog() {
    if (_worker)
        _worker->abandon();
}

// Creates the widgets from top to bottom and stores those that _submit and the outcome handlers
// use later. Every widget ends up owned by the dialog through its layout, so nothing here is
// deleted by hand.
void BugReportDialog::_build_form() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(14);

    auto* title = new QLabel("Report a bug");
    title->setObjectName("title");
    layout->addWidget(title);
    auto* subtitle = new QLabel("Tell us what happened. We'll include diagnostic info about your "
                                "system so we can reproduce it.");
    subtitle->setObjectName("subtitle");
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    _severity = new QComboBox;
    // The code travels as the item's data, which lets _submit read it back without depending on
    // the label's wording.
    for (const Severity& severity : SEVERITIES)
        _severity->addItem(QString::fromUtf8(severity.label), QString(severity.code));
    // Index 1 is "normal", so this line has to follow if the order of SEVERITIES changes.
    _severity->setCurrentIndex(1);
    layout->addLayout(labelled_row("How bad is it?", _severity));

    _email = new QLineEdit(cached_email());
    _email->setPlaceholderText(QString::fromUtf8("optional — so we can follow up"));
    layout->addLayout(labelled_row("Contact email:", _email));

    auto* what = new QLabel("What happened?");
    what->setStyleSheet("color: #ddd; font-size: 12px; font-weight: 600; margin-top: 4px;");
    layout->addWidget(what);
    _description = new QPlainTextEdit;
    what->setBuddy(_description);
    _description->setPlaceholderText(QString::fromUtf8(PLACEHOLDER));
    _description->setMinimumHeight(180);
    // The only stretched item in the column, so a taller window gives its extra height to the
    // description.
    layout->addWidget(_description, 1);

    layout->addWidget(_build_disclosure());

    _include = new QCheckBox("Include diagnostic data with this report  (strongly recommended)");
    _include->setChecked(true);
    layout->addWidget(_include);

    // The status may quote the service's error.
    _status = new QLabel;
    // Plain text keeps markup in such a message from being interpreted: a "<b>" in it is shown as
    // typed.
    _status->setTextFormat(Qt::PlainText);
    _status->setObjectName("status");
    _status->setWordWrap(true);
    _set_status({}, "#888");
    layout->addWidget(_status);

    _busy = new QProgressBar;
    // An empty range of 0 to 0 makes Qt show a moving busy indicator instead of a percentage, as
    // the duration of a send isn't known.
    _busy->setRange(0, 0);
    _busy->setTextVisible(false);
    _busy->setFixedHeight(4);
    // Hidden until _submit shows it; both outcome handlers hide it again.
    _busy->hide();
    layout->addWidget(_busy);

    auto* buttons = new QHBoxLayout;
    _cancel_button = new QPushButton("Cancel");
    connect(_cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    _submit_button = new QPushButton("Submit report");
    _submit_button->setObjectName("primary");
    connect(_submit_button, &QPushButton::clicked, this, &BugReportDialog::_submit);
    buttons->addWidget(_cancel_button);
    buttons->addStretch();
    buttons->addWidget(_submit_button);
    layout->addLayout(buttons);
}

// Lists for the user what a report contains. The text is written by hand rather than derived from
// the payload, so a change to what the diagnostics collect needs a matching change here.
QWidget* BugReportDialog::_build_disclosure() {
    auto* card = new QFrame;
    card->setObjectName("card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    auto* heading = new QLabel("What gets sent with this report");
    heading->setStyleSheet("color: white; font-size: 12px; font-weight: 600;");
    layout->addWidget(heading);
    // Taken from the configured service address, so the card names the host in use; scheme, port
    // and path are left out.
    const QString host = QUrl(QString::fromStdString(api_base())).host();
    auto* disclosure = new QLabel(
        QString::fromUtf8("• Your description above and contact email (if provided)\n"
                          "• Your Glimbrel account ID and tier (if signed in)\n") +
        QString::fromUtf8(SYSTEM_LINES) +
        QString::fromUtf8("• Glimbrel version + settings (passwords + upload keys redacted)\n"
                          "• Last ~256 KB of the Glimbrel log file, plus any tracebacks\n") +
        QString::fromUtf8(EVENT_LOG_LINE) + QString::fromUtf8("• Network reachability to ") + host +
        QString::fromUtf8(
            "\n\nWe never collect personal files, browsing history, or other apps’ data."));
    disclosure->setObjectName("disclosure");
    disclosure->setWordWrap(true);
    layout->addWidget(disclosure);
    return card;
}

// Sets the text and its colour together, so a message never keeps the colour of the one before it.
void BugReportDialog::_set_status(const QString& text, const char* colour) {
    _status->setText(text);
    _status->setStyleSheet(QString("color: %1; font-size: 12px;").arg(colour));
}

// Runs for the first try and for each retry, reading the fields afresh, so corrections made after
// a failure are part of the next report.
void BugReportDialog::_submit() {
    const QString description = _description->toPlainText().trimmed();
    // toUcs4 counts code points rather than UTF-16 units: an emoji outside the basic plane counts
    // as one, not two. Nine characters are refused and ten are accepted.
    if (description.toUcs4().size() < MIN_DESCRIPTION) {
        QMessageBox::warning(this, "Description too short",
                             QString::fromUtf8("Please describe what happened in at least a "
                                               "sentence — it really helps us reproduce the "
                                               "issue."));
        return;
    }
    BugReport report;
    report.description = description;
    report.email = _email->text().trimmed();
    // If the item has no code, the report keeps the severity that BugReport starts with.
    if (const QString code = _severity->currentData().toString(); !code.isEmpty())
        report.severity = code;
    report.include_diagnostics = _include->isChecked();

    // Off while a report is under way, so a second click can't start a second worker. _on_failed
    // turns it on again; after success it stays off.
    _submit_button->setEnabled(false);
    _submit_button->setText(QString::fromUtf8("Sending…"));
    _busy->show();
    _set_status(QString::fromUtf8("Collecting system info…"), "#888");

    // The worker owns itself; these connections end with this dialog, so an outcome that
    // arrives after it closed goes nowhere.
    auto* worker = new SubmitWorker(report, take_ui_snapshot());
    // Passing the dialog as context makes the lambda run on the dialog's thread, where widgets may
    // be touched, and drops the connection when the dialog is destroyed.
    connect(worker, &SubmitWorker::progress, this,
            [this](const QString& text) { _set_status(text, "#888"); });
    connect(worker, &SubmitWorker::succeeded, this, &BugReportDialog::_on_succeeded);
    connect(worker, &SubmitWorker::failed, this, &BugReportDialog::_on_failed);
    // Here the worker is its own receiver, so this connection outlives the dialog and the worker
    // is still deleted after its thread ends.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Kept for the destructor and for worker(); it becomes null by itself when the worker is
    // deleted.
    _worker = worker;
    worker->start();
}

// The reference shown is the "id" of the service's answer; if the answer has none, the text after
// "Ref:" is empty.
void BugReportDialog::_on_succeeded(const QVariantMap& response) {
    _busy->hide();
    _set_status("Report received. Ref: " + response.value("id").toString(), "#6fb55c");
    _submit_button->setText("Submitted");
    // Nothing is left to cancel.
    _cancel_button->setText("Close");
    // The dialog is the timer's context, so if it is destroyed within the two seconds the call is
    // dropped.
    QTimer::singleShot(CLOSE_AFTER_SENT_MS, this, &QDialog::accept);
}

// Leaves every field as it was and the dialog open, so "Try again" goes through _submit once more
// with the same or corrected text.
void BugReportDialog::_on_failed(const QString& message) {
    _busy->hide();
    _set_status("Couldn't send: " + message, "#ff6b6b");
    _submit_button->setText("Try again");
    _submit_button->setEnabled(true);
}

} // namespace glimbrel::support
