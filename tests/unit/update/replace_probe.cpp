// Runs install_and_relaunch(argv[1], argv[2]) in a process of its own, so that a test can
// run it as a user without the rights of the test. Prints the failure, or "started".
#include "update/install.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const auto failure = glimbrel::update::install_and_relaunch(argv[1], argv[2]);
    std::printf("%s\n", failure ? failure->c_str() : "started");
    return 0;
}
