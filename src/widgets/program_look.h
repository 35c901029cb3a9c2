// One dark palette for every window, so that the windows without a style sheet of their own
// (the about box, message boxes, Qt's file dialogs) look like the rest of the program.
#pragma once

#include <QApplication>
#include <QPalette>

namespace glimbrel::widgets {

QPalette program_palette();

// The Fusion style (it follows the palette everywhere) with the program palette.
void use_program_look(QApplication& app);

} // namespace glimbrel::widgets
