// Checks of a shown window as a user reads it: no text cut by the space it was given, no two
// laid-out widgets on top of each other, no glyph missing from the font in force, a name for
// every control a screen reader lands on, the window inside the screen's available area and
// as dark as the rest of the program.
#pragma once

#include <QStringList>
#include <QWidget>

namespace glimbrel::test {

// One line per fault, naming the widget and what is wrong; empty when the window reads right.
QStringList layout_faults(const QWidget* window);

} // namespace glimbrel::test
