// The program's start function: logging, crash handling, the application and the controller.
#pragma once

namespace glimbrel::app {

int run(int argc, char** argv);

} // namespace glimbrel::app
