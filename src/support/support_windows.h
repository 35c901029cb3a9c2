// The controller's way to the support windows: one open instance each, raised when asked
// for again, deleted when closed.
#pragma once

#include <QPointer>
#include <QWidget>

namespace glimbrel::support {

// The bug-report dialog; when it cannot be made, the failure is logged and a warning box
// names the support address instead.
void open_bug_report(QPointer<QWidget>& slot);
// The feedback dialog in feedback mode.
void open_feedback(QPointer<QWidget>& slot);

} // namespace glimbrel::support
