// Closes every message box that opens while it lives and keeps what each one said.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace glimbrel::test {

struct SeenBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    // What "Show Details..." opens; empty for a box without it.
    QString details;
};

class BoxCatcher {
  public:
    BoxCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            seen.push_back({box->icon(), box->windowTitle(), box->text(), box->detailedText()});
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }

    QList<SeenBox> seen;

  private:
    QTimer timer_;
};

} // namespace glimbrel::test
