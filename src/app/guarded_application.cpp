#include "app/guarded_application.h"

#include "core/logging.h"

#include <QEvent>
#include <QMetaEnum>

#include <cstdio>

namespace glimbrel::app {
namespace {

// Where the failure happened: C++ exceptions carry no stack, so name the event and receiver.
std::string context(const QObject* receiver, const QEvent* event) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    std::string text = "while delivering ";
    text += type ? type : ("event " + std::to_string(static_cast<int>(event->type())));
    text += " to ";
    text += receiver ? receiver->metaObject()->className() : "nothing";
    if (receiver && !receiver->objectName().isEmpty())
        text += " \"" + receiver->objectName().toStdString() + "\"";
    return text;
}

// Logged at CRITICAL and printed, for whoever started the program from a terminal.
void report_unhandled_exception(const std::string& what) {
    log::get("glimbrel")->critical("Unhandled exception:\n{}", what);
    std::fprintf(stderr, "Unhandled exception:\n%s\n", what.c_str());
    std::fflush(stderr);
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report_unhandled_exception(log::describe(e) + "\n  " + context(receiver, event));
    } catch (...) {
        report_unhandled_exception("unknown exception\n  " + context(receiver, event));
    }
    return false;
}

} // namespace glimbrel::app
