// Short messages in an editor window's title: each shows for its own time, then the plain
// title ("Glimbrel " and the stamp) comes back, unless a later message is showing or the
// window has been hidden meanwhile. Copies and saves are confirmed by a toast as well: a
// window without a title bar shows no title.
#pragma once

#include <QString>

class QWidget;

namespace glimbrel::editor {

enum class TitleMessage { text_copied, copied, copy_failed, uploaded, saved, saved_at_once };

class TitleMessages {
  public:
    // `stamp` follows every message (the window's time of creation).
    TitleMessages(QWidget& window, QString stamp);

    // `subject` names what the message is about, where its text has room for it (the
    // file of `saved`).
    void show(TitleMessage message, const QString& subject = {});

  private:
    QWidget& _window;
    QString _stamp;
    // Counts the messages shown; only the latest one's timer restores the title.
    unsigned _shown = 0;
};

} // namespace glimbrel::editor
