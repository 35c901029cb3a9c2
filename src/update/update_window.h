// The window that offers a newer release and shows its download: heading, the changelog,
// a status line, a progress bar and the buttons "Remind Me Later", "Cancel" (while it
// downloads) and "Install Now".
// It only shows; UpdateFlow downloads and installs.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace glimbrel::update {

class UpdateWindow : public QDialog {
    Q_OBJECT

  public:
    UpdateWindow(const QString& version, const QString& changelog, QWidget* parent);

    // The states of one offer, in the order they come.
    void show_offered();
    void show_downloading(const QString& version);
    // Bytes so far of `total`; a total of 0 means the size is unknown.
    void show_progress(qint64 downloaded, qint64 total);
    void show_downloaded(const QString& version);

  signals:
    void install_requested();
    void cancel_requested();

  private:
    QLabel* _status = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _install = nullptr;
};

} // namespace glimbrel::update
