#include "update/update_window.h"

#include "core/build_info.h"
#include "widgets/elided_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace glimbrel::update {
namespace {

constexpr double MEGABYTE = 1048576.0;

// Fixed notation with one decimal: 1572864 bytes give "1.5".
QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / MEGABYTE, 'f', 1);
}

// A version as the window shows it: a release may name one of any length.
QString shown(const QString& version) {
    constexpr int VERSION_CHARS = 40;
    return widgets::elide_long_lines(version, VERSION_CHARS);
}

QPushButton* pointing_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

UpdateWindow::UpdateWindow(const QString& version, const QString& changelog, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Update Available — Glimbrel");
    setModal(true);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* heading = new QLabel("<h2 style='color: white; margin: 0;'>Glimbrel v" +
                                   shown(version).toHtmlEscaped() + "</h2>",
                               this);
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);
    auto* current = new QLabel(
        QString("You're on v") + APP_VERSION + ". A new version is ready to install.", this);
    current->setStyleSheet("color: #aaa; font-size: 12px;");
    layout->addWidget(current);

    if (!changelog.isEmpty()) {
        auto* notes = new QPlainTextEdit(this);
        notes->setObjectName("changelog");
        notes->setReadOnly(true);
        notes->setPlainText(changelog);
        notes->setMaximumHeight(180);
        notes->setStyleSheet("QPlainTextEdit { background: #2a2a2a; color: #ddd; border: 1px solid "
                             "#3a3a3a; border-radius: 4px; padding: 8px; font-size: 11px; }");
        layout->addWidget(notes);
    }

    _status = new QLabel(this);
    _status->setTextFormat(Qt::PlainText);
    _status->setObjectName("status");
    _status->setStyleSheet("color: #888; font-size: 11px;");
    layout->addWidget(_status);

    _progress = new QProgressBar(this);
    _progress->setObjectName("progress");
    _progress->setAlignment(Qt::AlignCenter);
    _progress->setFixedHeight(20);
    _progress->setStyleSheet(
        "QProgressBar { background: #2a2a2a; border: 1px solid #3a3a3a; border-radius: 4px; "
        "color: white; text-align: center; } "
        "QProgressBar::chunk { background: #0078d4; border-radius: 3px; }");
    layout->addWidget(_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* later = pointing_button("Remind Me Later", this);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(later);
    _cancel = pointing_button("Cancel", this);
    _cancel->setObjectName("cancel_download");
    connect(_cancel, &QPushButton::clicked, this, &UpdateWindow::cancel_requested);
    buttons->addWidget(_cancel);
    _install = pointing_button("Install Now", this);
    _install->setObjectName("install");
    _install->setStyleSheet("QPushButton { background: #0078d4; color: white; font-weight: bold; } "
                            "QPushButton:hover { background: #1a8ae6; }");
    connect(_install, &QPushButton::clicked, this, &UpdateWindow::install_requested);
    buttons->addWidget(_install);
    layout->addLayout(buttons);

    show_offered();
}

void UpdateWindow::show_offered() {
    _status->clear();
    _progress->setRange(0, 100);
    _progress->setValue(0);
    _progress->hide();
    _cancel->hide();
    _install->setEnabled(true);
    _install->setText("Install Now");
}

void UpdateWindow::show_downloading(const QString& version) {
    _install->setEnabled(false);
    _install->setText("Downloading...");
    _progress->show();
    _cancel->show();
    _status->setText("Downloading Glimbrel v" + shown(version) + QChar(0x2026));
}

// With 5242880 of 20971520 bytes the bar stands at 25 and the text reads "5.0 MB of 20.0 MB
// (25%)". Integer division drops fractions, so 1 byte of 3 counts as 33 percent.
void UpdateWindow::show_progress(qint64 downloaded, qint64 total) {
    const QString prefix = QString("Downloading ") + QChar(0x2014) + " " + megabytes(downloaded);
    if (total > 0) {
        // More bytes than announced must not push the bar past full.
        const int percent = static_cast<int>(std::min<qint64>(downloaded * 100 / total, 100));
        _progress->setRange(0, 100);
        _progress->setValue(percent);
        _status->setText(prefix + " MB of " + megabytes(total) + " MB (" +
                         QString::number(percent) + "%)");
    } else {
        // A range of 0 to 0 makes QProgressBar show a busy indicator, as no percentage can be
        // worked out without a total.
        _progress->setRange(0, 0);
        _status->setText(prefix + " MB");
    }
}

void UpdateWindow::show_downloaded(const QString& version) {
    _cancel->hide();
    _progress->setRange(0, 100);
    _progress->setValue(100);
    _status->setText("Download complete. Glimbrel will close, install v" + shown(version) +
                     ", and relaunch automatically.");
}

} // namespace glimbrel::update
