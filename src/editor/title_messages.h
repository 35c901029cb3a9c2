// Short messages in an editor window's title: each shows for its own time, then the title
// in force before it comes back, unless the window has been hidden meanwhile.
#pragma once

#include <QString>

class QWidget;

namespace glimbrel::editor {

enum class TitleMessage { text_copied, copied, copy_failed, uploaded };

class TitleMessages {
  public:
    // `stamp` follows every message (the window's time of creation).
    TitleMessages(QWidget& window, QString stamp);

    void show(TitleMessage message);

  private:
    QWidget& _window;
    QString _stamp;
};

} // namespace glimbrel::editor
