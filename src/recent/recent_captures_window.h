// The window of recent captures: a thumbnail of each, its time, whether it was saved or
// uploaded, and buttons to open it in an editor, copy or save the finished image, delete it
// or show its folder. At most one is open; asking for it again brings it forward and
// refreshes it.
#pragma once

#include "recent/capture_record.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;

namespace glimbrel::recent {

// What the window cannot do on its own: the editor paints the annotations.
struct CaptureActions {
    std::function<void(const std::string& id)> open;
    // True once the finished image is on the clipboard.
    std::function<bool(const std::string& id)> copy;
    // The file written, or nothing when cancelled or failed.
    std::function<std::optional<QString>(const std::string& id, QWidget* parent)> save;
};

class RecentCapturesWindow : public QWidget {
    Q_OBJECT

  public:
    // Shows the window, or raises, activates and refreshes the open one; returns it.
    static RecentCapturesWindow* show_window(CaptureActions actions);

    // Rebuilds the list from the store.
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    explicit RecentCapturesWindow(CaptureActions actions);
    QWidget* _make_row(const Capture& capture, QWidget* parent);
    void _tell(const QString& text);

    static QPointer<RecentCapturesWindow> _instance;
    CaptureActions _actions;
    QScrollArea* _scroll = nullptr;
    QLabel* _status = nullptr;
};

} // namespace glimbrel::recent
