/*
 * Opens the two support dialogs through widgets::show_single_instance, which gets the caller's
 * slot and a factory for the dialog.
 */
#include "support/support_windows.h"

#include "core/build_info.h"
#include "core/logging.h"
#include "support/bug_report_dialog.h"
#include "support/feedback_dialog.h"
#include "widgets/single_instance.h"

#include <QMessageBox>

namespace glimbrel::support {

void open_bug_report(QPointer<QWidget>& slot) {
    try {
        widgets::show_single_instance(slot, [] { return new BugReportDialog; });
    } catch (const std::exception& e) {
        log::get("glimbrel")->error("Failed to open bug report dialog: {}", log::describe(e));
        // Both texts go into one arg() call, so a "%2" inside the exception's message is not taken
        // for the address's place.
        QMessageBox::warning(nullptr, "Bug report",
                             QString("Could not open the bug-report dialog: %1\n\nPlease email %2 "
                                     "with details.")
                                 .arg(e.what(), build::SUPPORT_EMAIL));
    }
}

void open_feedback(QPointer<QWidget>& slot) {
    widgets::show_single_instance(slot, [] { return new FeedbackDialog; });
}

} // namespace glimbrel::support
