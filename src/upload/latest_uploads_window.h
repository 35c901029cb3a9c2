// The small window that lists the upload history with buttons to copy or open each link.
// At most one is open; asking for it again brings it forward and refreshes it.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace glimbrel::upload {

class LatestUploadsWindow : public QWidget {
    Q_OBJECT

  public:
    // Shows the window, or raises, activates and refreshes the open one; returns it.
    static LatestUploadsWindow* show_window();

    // Rebuilds the list from the history file.
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    LatestUploadsWindow();

    static QPointer<LatestUploadsWindow> _instance;
    QScrollArea* _scroll = nullptr;
};

} // namespace glimbrel::upload
