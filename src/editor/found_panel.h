// The top bar's note of what "Redact" found ("7 found: 2 e-mail, 1 token"), until the user
// marks the boxes reviewed. Hits still listed here are unreviewed.
#pragma once

#include <QWidget>

class QLabel;

namespace glimbrel::editor {

class FoundPanel : public QWidget {
    Q_OBJECT

  public:
    explicit FoundPanel(QWidget* parent = nullptr);

    // Shows `summary`; `hits` is how many boxes wait for review (0 shows the summary alone).
    void show_found(const QString& summary, int hits);
    int unreviewed() const { return _hits; }
    QString summary() const;
    // Hides the panel: the boxes have been looked at.
    void mark_reviewed();

  signals:
    void reviewed();

  private:
    QLabel* _label;
    QWidget* _done;
    int _hits = 0;
};

} // namespace glimbrel::editor
