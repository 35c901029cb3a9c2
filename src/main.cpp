/*
 * Hands the command line to the application and returns its exit code.
 */
#include "app/start.h"

int main(int argc, char** argv) {
    return glimbrel::app::run(argc, argv);
}
