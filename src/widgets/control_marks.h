// The marks drawn inside styled controls: a style sheet that paints a check box's indicator
// or a spin box's buttons itself draws no tick or arrow unless it names one.
#pragma once

#include <QString>

namespace glimbrel::widgets {

// Style sheet rules for the tick of a ticked check box and the arrows of spin boxes, to put
// after a sheet's own rules for those controls.
QString control_marks_style();

} // namespace glimbrel::widgets
