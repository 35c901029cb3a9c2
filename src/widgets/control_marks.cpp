#include "widgets/control_marks.h"

namespace glimbrel::widgets {

QString control_marks_style() {
    return QStringLiteral(
        "QCheckBox::indicator:checked { image: url(:/glimbrel/marks/tick.svg); }"
        "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 18px;"
        " border: none; background: transparent; }"
        "QAbstractSpinBox::up-arrow { image: url(:/glimbrel/marks/arrow-up.svg); width: 10px;"
        " height: 6px; }"
        "QAbstractSpinBox::down-arrow { image: url(:/glimbrel/marks/arrow-down.svg); width: 10px;"
        " height: 6px; }");
}

} // namespace glimbrel::widgets
