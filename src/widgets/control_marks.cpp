/*
 * Builds the style sheet text that puts drawn marks on check boxes and spin boxes, with image
 * paths from drawn_path.
 */
#include "widgets/control_marks.h"

#include "widgets/svg_picture.h"

namespace glimbrel::widgets {

QString control_marks_style() {
    const auto mark = [](const char* name) {
        return drawn_path(QStringLiteral(":/glimbrel/marks/%1.svg").arg(QLatin1String(name)));
    };
    // One arg() call with three values fills %1 to %3 in a single pass, so a "%2" inside a path
    // stays as it is.
    return QStringLiteral(
               "QCheckBox::indicator:checked { image: url(%1); }"
               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 18px;"
               " border: none; background: transparent; }"
               "QAbstractSpinBox::up-arrow { image: url(%2); width: 10px; height: 6px; }"
               "QAbstractSpinBox::down-arrow { image: url(%3); width: 10px; height: 6px; }")
        .arg(mark("tick"), mark("arrow-up"), mark("arrow-down"));
}

} // namespace glimbrel::widgets
