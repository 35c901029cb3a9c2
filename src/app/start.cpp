#include "app/start.h"

#include <QApplication>

namespace glimbrel::app {

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}

} // namespace glimbrel::app
