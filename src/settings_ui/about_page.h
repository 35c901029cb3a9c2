// About: version and build details, "Check for Updates" and "Replay Tutorial". The two
// buttons only announce themselves; the settings dialog passes them on to its opener.
#pragma once

#include <QWidget>

class QPushButton;

namespace glimbrel::settings_ui {

class AboutPage : public QWidget {
    Q_OBJECT

  public:
    explicit AboutPage(QWidget* parent = nullptr);

  signals:
    // `button` is "Check for Updates", whose states the update flow drives.
    void check_for_updates_clicked(QPushButton* button);
    void replay_tutorial_clicked();
};

} // namespace glimbrel::settings_ui
